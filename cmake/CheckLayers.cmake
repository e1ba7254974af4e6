# Fails when a window layer includes a header of a layer above it. The layers,
# lowest first: ui/ (shared by all), then views/ and project/ (which do not
# see each other), then app/. A header counts as a layer's when the include
# names it by its file name or by its path from the top folder.
#   cmake -DSOURCE_DIR=<top folder> [-DSTAMP=<file to touch>] -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers: SOURCE_DIR is not set")
endif()

# Each layer and the layers whose headers it must not include.
set(forbidden_ui views project app)
set(forbidden_views project app)
set(forbidden_project views app)

set(failures "")
foreach(layer ui views project)
  file(GLOB layer_files ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(above ${forbidden_${layer}})
    file(GLOB above_headers RELATIVE ${SOURCE_DIR}/${above} ${SOURCE_DIR}/${above}/*.h)
    foreach(file ${layer_files})
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
      foreach(line ${includes})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" name "${line}")
        set(bad OFF)
        if(name MATCHES "^${above}/")
          set(bad ON)
        elseif(name IN_LIST above_headers)
          set(bad ON)
        endif()
        if(bad)
          file(RELATIVE_PATH where ${SOURCE_DIR} ${file})
          string(APPEND failures "  ${where} includes \"${name}\" of ${above}/\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "A layer includes a header of a layer above it:\n${failures}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
