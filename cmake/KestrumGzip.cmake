# kestrum_gzip(TARGET SOURCE OUTPUT): compresses SOURCE into OUTPUT at build
# time with the highest compression and without the name and time stamp, so
# that two builds of the same text give the same bytes (as Debian packages
# want for man pages and change logs). TARGET is built by default.
function(kestrum_gzip target source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
