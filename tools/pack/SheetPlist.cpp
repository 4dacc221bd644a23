/*
 * Builds the whole property list as one string in a single pass over the sheet's frames. Numbers
 * go through plistNumber, pair and rect put braces round them, and keyString escapes the result
 * and writes it under its key. Nothing is sorted here: entries keep the order of sheet.frames, so
 * that order must already be settled.
 */
#include "tools/pack/SheetPlist.h"

#include <charconv>

namespace pack {

namespace {

// Each input character is looked at once, so the ampersand that starts a replacement is not
// escaped again. Bytes of multi-byte UTF-8 characters pass through unchanged.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::string pair(double a, double b) {
    std::string text = "{";
    text += plistNumber(a);
    text += ',';
    text += plistNumber(b);
    text += '}';
    return text;
}

// A rectangle at 1, 2 of size 40 by 24 gives {{1,2},{40,24}}.
std::string rect(const PixelRect& r) {
    std::string text = "{";
    text += pair(r.x, r.y);
    text += ',';
    text += pair(r.width, r.height);
    text += '}';
    return text;
}

void keyString(std::string& out, const char* indent, std::string_view key, std::string_view value) {
    out += indent;
    out += "<key>";
    out += escaped(key);
    out += "</key>\n";
    out += indent;
    out += "<string>";
    out += escaped(value);
    out += "</string>\n";
}

}  // namespace

std::string plistNumber(double value) {
    if (value == 0.0) {
        return "0";  // also for -0.0
    }
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double. It adds no terminating zero, so the string must end at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string sheetPlistText(const Sheet& sheet, std::string_view textureFileName, int plist) {
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    out += "<plist version=\"1.0\">\n<dict>\n";
    out += "    <key>frames</key>\n    <dict>\n";
    for (const PackedFrame& f : sheet.frames) {
        // Frames of the other plists are skipped, yet the size under metadata stays that of the
        // whole shared texture.
        if (f.plist != plist) {
            continue;
        }
        out += "        <key>" + escaped(f.name) + "</key>\n        <dict>\n";
        const char* in = "            ";
        keyString(out, in, "frame", rect(f.frame));
        keyString(out, in, "offset", pair(f.offsetX, f.offsetY));
        out += in;
        out += "<key>rotated</key>\n";
        out += in;
        out += f.rotated ? "<true/>\n" : "<false/>\n";
        keyString(out, in, "sourceColorRect", rect(f.sourceColorRect));
        keyString(out, in, "sourceSize", pair(f.sourceWidth, f.sourceHeight));
        // The key is left out when there is no such rectangle, so a reader must not count on it.
        if (f.opaqueRect.width > 0) keyString(out, in, "opaqueRect", rect(f.opaqueRect));
        out += "        </dict>\n";
    }
    out += "    </dict>\n";
    out += "    <key>metadata</key>\n    <dict>\n";
    const char* in = "        ";
    out += in;
    out += "<key>format</key>\n";
    out += in;
    out += "<integer>2</integer>\n";
    keyString(out, in, "size", pair(sheet.texture.width, sheet.texture.height));
    keyString(out, in, "textureFileName", textureFileName);
    out += "    </dict>\n</dict>\n</plist>\n";
    return out;
}

}  // namespace pack
