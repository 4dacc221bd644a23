/*
 * Converts between plist XML and Value trees. For reading, parse loads the text with pugixml and
 * passes the first element inside <plist> to readElement, which recurses through readDict and
 * readArray with a growing depth. For writing, writeValue walks the Value recursively and appends
 * to one string, with escapeInto guarding keys and strings. Apart from the caller's `problem`
 * string there is no shared state, and failures come back as a null Value or an empty container.
 */
#include "engine/core/Plist.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <pugixml.hpp>

namespace engine::plist {

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a view into the caller's characters, so it must not outlive them. Text of only white
// space gives an empty view.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isXmlSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isXmlSpace(s.back())) s.remove_suffix(1);
    return s;
}

// All character data of an element, comments and processing instructions skipped.
std::string textOf(const pugi::xml_node& node) {
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
        // Text can arrive in several pieces, for example around a comment or a CDATA section, so
        // they are joined. Text inside child elements is not included.
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

Value readInteger(std::string_view text) {
    text = trim(text);
    // from_chars accepts a minus sign but not a plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t wide = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), wide);
    // The whole text must be consumed: "12abc" parses as 12 but stops early, so it takes the
    // fallback below.
    if (result.ec == std::errc() && result.ptr == text.data() + text.size()) {
        if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max()) {
            return Value(static_cast<int>(wide));
        }
        // Too wide for int but within 64 bits: 3000000000 becomes a double, which is exact up to
        // 2^53.
        return Value(static_cast<double>(wide));
    }
    // Out of 64-bit range or not a plain integer: keep the number it starts with, as an
    // int while it fits.
    const double number = Value(std::string(text)).asDouble();
    if (std::isnan(number)) return Value(0);
    // The bounds are open and one beyond the int range because the cast drops the fraction:
    // 2147483647.5 still becomes 2147483647, and "12.7" becomes 12. The check must come first, as
    // casting a double that does not fit is undefined.
    if (number > -2147483649.0 && number < 2147483648.0) return Value(static_cast<int>(number));
    return Value(number);
}

// Declared ahead because dictionaries and arrays call back into it for their contents.
Value readElement(const pugi::xml_node& node, int depth);

// Walks the children as key and value pairs, stepping over text and other non-element nodes
// between them.
ValueMap readDict(const pugi::xml_node& node, int depth) {
    ValueMap map;
    pugi::xml_node child = node.first_child();
    auto nextElement = [](pugi::xml_node n) {
        while (n && n.type() != pugi::node_element) n = n.next_sibling();
        // At the end of the siblings this is a null node, which tests false and ends the loop.
        return n;
    };
    child = nextElement(child);
    while (child) {
        if (std::strcmp(child.name(), "key") != 0) {
            // A value without a key before it cannot be placed; skip it.
            child = nextElement(child.next_sibling());
            continue;
        }
        const pugi::xml_node valueNode = nextElement(child.next_sibling());
        if (!valueNode || std::strcmp(valueNode.name(), "key") == 0) {
            // A key without a value is left out, so the key reads as absent.
            child = valueNode;
            // The walk resumes at the node found, which may itself be a key: in key a, key b,
            // integer 1, a is dropped and b gets 1.
            continue;
        }
        // A repeated key keeps the last value, as assignment does.
        map.insert_or_assign(textOf(child), readElement(valueNode, depth + 1));
        child = nextElement(valueNode.next_sibling());
    }
    return map;
}

ValueVector readArray(const pugi::xml_node& node, int depth) {
    ValueVector list;
    for (const pugi::xml_node& child : node.children()) {
        // An unsupported element still adds a null entry, so the items after it keep their index.
        if (child.type() == pugi::node_element) list.push_back(readElement(child, depth + 1));
    }
    return list;
}

Value readElement(const pugi::xml_node& node, int depth) {
    // Checked before any descent, so depth 256 is still read and 257 gives null without visiting
    // its children.
    if (depth > kMaxNestingDepth) return Value();
    const std::string_view name = node.name();
    if (name == "dict") return Value(readDict(node, depth));
    if (name == "array") return Value(readArray(node, depth));
    // Not trimmed: white space is part of a string's value.
    if (name == "string") return Value(textOf(node));
    if (name == "integer") return readInteger(textOf(node));
    // Goes through Value's own string conversion, so text without a leading number reads as 0. The
    // trimmed view points into a temporary that lives until the full expression ends, after the
    // copy is made.
    if (name == "real") return Value(Value(std::string(trim(textOf(node)))).asDouble());
    if (name == "true") return Value(true);
    if (name == "false") return Value(false);
    // date, data and anything unknown
    return Value();
}

// Works one character at a time, so the ampersand of an entity just added is not escaped again.
// Bytes of multi-byte UTF-8 characters pass through unchanged.
void escapeInto(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Carriage returns and other control characters would be normalised or
            // rejected as raw text; a character reference keeps them exact.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
                // The longest reference is "&#31;", five characters and a terminator.
                char reference[8];
                std::snprintf(reference, sizeof reference, "&#%d;", static_cast<int>(c));
                out += reference;
            } else {
                out += c;
            }
        }
    }
}

// Appends the value as lines indented by `indent` tabs.
void writeValue(std::string& out, const Value& value, int indent) {
    const std::string pad(static_cast<std::size_t>(indent), '\t');
    switch (value.getType()) {
    // Not a standard plist element, but readElement turns unknown names into null, so a null
    // survives a round trip.
    case Value::Type::Null: out += pad + "<null/>\n"; break;
    case Value::Type::Bool: out += pad + (value.asBool() ? "<true/>\n" : "<false/>\n"); break;
    case Value::Type::Int: out += pad + "<integer>" + value.asString() + "</integer>\n"; break;
    // Both kinds share one element and read back as Double.
    case Value::Type::Float:
    case Value::Type::Double: out += pad + "<real>" + value.asString() + "</real>\n"; break;
    case Value::Type::String:
        // No line break or padding inside the tags, since it would become part of the string.
        out += pad + "<string>";
        escapeInto(out, value.asString());
        out += "</string>\n";
        break;
    case Value::Type::Vector:
        if (value.asValueVector().empty()) {
            out += pad + "<array/>\n";
            break;
        }
        out += pad + "<array>\n";
        for (const Value& item : value.asValueVector()) writeValue(out, item, indent + 1);
        out += pad + "</array>\n";
        break;
    case Value::Type::Map:
        if (value.asValueMap().empty()) {
            out += pad + "<dict/>\n";
            break;
        }
        out += pad + "<dict>\n";
        for (const auto& [key, item] : value.asValueMap()) {
            // The extra tab lines the key up with its value, written at indent + 1.
            out += pad + "\t<key>";
            escapeInto(out, key);
            out += "</key>\n";
            writeValue(out, item, indent + 1);
        }
        out += pad + "</dict>\n";
        break;
    }
}

}  // namespace

Value parse(std::string_view xml) { return parse(xml, nullptr); }

Value parse(std::string_view xml, std::string* problem) {
    // `problem` may be null when the caller does not want the reason.
    auto fail = [problem](std::string why) {
        if (problem) *problem = std::move(why);
        return Value();
    };
    if (problem) problem->clear();
    pugi::xml_document document;
    // Default parsing decodes the five predefined entities and character references only;
    // DOCTYPE declarations are skipped, so no entity is ever expanded. A string that holds
    // only white space keeps it.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result =
        document.load_buffer(xml.data(), xml.size(), options, pugi::encoding_utf8);
    if (!result) {
        return fail("not well-formed XML at byte " + std::to_string(result.offset) + ": " + result.description());
    }
    const pugi::xml_node plistNode = document.child("plist");
    if (!plistNode) return fail("XML without a <plist> element");
    for (const pugi::xml_node& child : plistNode.children()) {
        // The first element is the root; anything after it is ignored.
        if (child.type() == pugi::node_element) return readElement(child, 0);
    }
    return fail("an empty <plist> element");
}

ValueMap parseMap(std::string_view xml) {
    Value root = parse(xml);
    if (root.getType() != Value::Type::Map) return ValueMap();
    // The accessor returns a reference, so without the move the whole map would be copied.
    return std::move(root.asValueMap());
}

ValueVector parseVector(std::string_view xml) {
    Value root = parse(xml);
    if (root.getType() != Value::Type::Vector) return ValueVector();
    return std::move(root.asValueVector());
}

std::string write(const Value& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n";
    writeValue(out, value, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace engine::plist
