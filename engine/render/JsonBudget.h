// JsonBudget: a streaming pass over a JSON text that checks, before anything is built
// from it, that it holds no more values and nests no deeper than a budget. A JSON tree
// takes many times the bytes of its text (a flat array of "0," expands about a
// hundredfold), so a loader runs this first and keeps its memory a small multiple of the
// file. It checks shape only: whether the text is valid JSON is the parser's to say.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

struct JsonBudget {
    std::size_t maxValues = 0;  // every scalar, array, object and object key counts one
    std::size_t maxDepth = 0;   // nesting of arrays and objects
};

// True when `json` stays within `budget`; false, with the reason in `error`, when it
// goes beyond it. Text that is not JSON passes (the parser reports it).
bool withinJsonBudget(std::string_view json, const JsonBudget& budget, std::string& error);

}  // namespace engine
