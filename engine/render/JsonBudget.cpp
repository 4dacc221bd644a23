/*
 * Runs nlohmann's SAX parser with a handler that builds nothing and only counts. Value and key
 * events go through count, open or close, and a false return from the handler ends the parse at
 * once. withinJsonBudget ignores the parser's own result and reads the two flags the handler
 * leaves behind.
 */
#include "engine/render/JsonBudget.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Stops the parse at the first value beyond the budget.
class BudgetCounter : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit BudgetCounter(const JsonBudget& limits) : budget(limits) {}

    bool null() override { return count(); }
    bool boolean(bool) override { return count(); }
    bool number_integer(number_integer_t) override { return count(); }
    bool number_unsigned(number_unsigned_t) override { return count(); }
    bool number_float(number_float_t, const string_t&) override { return count(); }
    bool string(string_t&) override { return count(); }
    bool binary(binary_t&) override { return count(); }
    bool key(string_t&) override { return count(); }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    // Ends the parse without setting a flag, so malformed text comes out as within budget unless a
    // limit was passed before the error.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool tooMany = false;
    bool tooDeep = false;

private:
    // The object {"a":1} counts 3: the object, its key and the number.
    bool count() {
        if (++values > budget.maxValues) tooMany = true;
        return !tooMany;
    }
    // Depth is tested before the value is counted, so only one flag is ever set. With maxDepth 2,
    // the third bracket of [[[ makes depth 3 and stops the parse.
    bool open() {
        if (++depth > budget.maxDepth) tooDeep = true;
        return !tooDeep && count();
    }
    bool close() {
        --depth;
        return true;
    }

    const JsonBudget& budget;
    std::size_t values = 0;
    std::size_t depth = 0;
};

}  // namespace

bool withinJsonBudget(std::string_view json, const JsonBudget& budget, std::string& error) {
    BudgetCounter counter(budget);
    nlohmann::json::sax_parse(json.begin(), json.end(), &counter);
    if (counter.tooDeep) {
        error = "JSON nested deeper than " + std::to_string(budget.maxDepth) + " levels";
        return false;
    }
    if (counter.tooMany) {
        error = "JSON of more than " + std::to_string(budget.maxValues) + " values";
        return false;
    }
    return true;
}

}  // namespace engine
