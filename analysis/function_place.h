// Where a function stands in its file: an internal interface of the library
// for the command line and the desktop program, beside the exported records.
//
// Every function record the C/C++ analyzer returns is allocated as a
// FunctionRecord: the exported record first, then the line its header stands
// on. The exported record keeps its layout, so callers that only know
// mtrc_func are not affected; callers that include this header read the start
// line with functionStartLine. Function records must be released with
// mtrc_code_Release (or deleted as FunctionRecord), never as a plain mtrc_func.
#pragma once

#include "tarnel.h"

namespace tarnel {

struct FunctionRecord : mtrc_func {
    // 1-based number of the function's header line: the line of its opening
    // brace, or the line before it when a line break separates the parameter
    // list from the brace (the line the function's line counts start after).
    int startLine;
};

inline int functionStartLine(const mtrc_func* record) {
    return static_cast<const FunctionRecord*>(record)->startLine;
}

// Releases one function record with its name.
inline void releaseFunctionRecord(mtrc_func* record) {
    delete[] record->name;
    delete static_cast<FunctionRecord*>(record);
}

} // namespace tarnel
