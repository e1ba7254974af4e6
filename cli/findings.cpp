#include "cli/findings.h"

#include "cli/formats.h"
#include "run/core/utf8.h"

#include <unordered_map>

namespace kestrum {

namespace {

// A URI reference for a path: bytes outside the unreserved set and "/" are
// percent-encoded; an absolute path becomes a file URI.
std::string pathUri(std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = !path.empty() && path.front() == '/' ? "file://" : "";
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            uri += ch;
        } else {
            // Every other byte, each byte of a multibyte character included, becomes "%" and two
            // uppercase hex digits from its high and low half.
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri;
}

void appendXmlText(std::string& out, std::string_view text) {
    // The text is made valid UTF-8 first, so only ASCII needs escaping below; bytes of 0x80 and
    // above are copied as they are.
    const std::string valid = validUtf8(text);
    for (char ch : valid) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Tab, line feed and carriage return are below 0x20 too and are replaced like the
            // rest.
            if (c < 0x20) {
                // XML 1.0 cannot hold control characters, even escaped.
                out += "\xEF\xBF\xBD";
            } else {
                out += ch;
            }
        }
    }
}

} // namespace

const char* ruleId(Finding::Rule rule) {
    return rule == Finding::Rule::Complexity ? "cyclomatic-complexity" : "function-length";
}

std::string findingMessage(const Finding& finding, std::string_view name) {
    std::string text = "function '";
    text += name;
    text += "' has ";
    if (finding.rule == Finding::Rule::Complexity) {
        text += "cyclomatic complexity " + std::to_string(finding.value);
    } else {
        // A value of 1 takes the singular: "has 1 line (limit 0)".
        text += std::to_string(finding.value) + (finding.value == 1 ? " line" : " lines");
    }
    text += " (limit " + std::to_string(finding.limit) + ")";
    return text;
}

std::string compilerLine(const Finding& finding, std::string_view path, std::string_view name) {
    std::string line(path);
    line += ':' + std::to_string(finding.line) + ": warning: ";
    line += findingMessage(finding, name);
    line += '\n';
    return line;
}

std::string sarifLog(const std::vector<Finding>& findings, std::string_view version) {
    std::string out;
    out += "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n";
    out += "  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n";
    out += "      \"tool\": {\n        \"driver\": {\n          \"name\": \"kestrum\",\n";
    out += "          \"version\": ";
    appendJsonString(out, version);
    out += ",\n          \"rules\": [\n";
    // This table's order sets each rule's index in the driver's list; the ruleIndex written for
    // each result assumes Complexity first and Lines second.
    const struct {
        Finding::Rule rule;
        const char* description;
    } rules[] = {
        {Finding::Rule::Complexity, "The cyclomatic complexity of a function is above the limit."},
        {Finding::Rule::Lines, "A function has more lines than the limit."},
    };
    for (std::size_t i = 0; i < std::size(rules); ++i) {
        out += "            {\"id\": \"";
        out += ruleId(rules[i].rule);
        out += "\", \"shortDescription\": {\"text\": \"";
        out += rules[i].description;
        out += "\"}, \"defaultConfiguration\": {\"level\": \"warning\"}}";
        out += i + 1 < std::size(rules) ? ",\n" : "\n";
    }
    out += "          ]\n        }\n      },\n      \"results\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // Each result after the first is preceded by a comma; with no findings the array closes at
        // once as "results": [].
        out += i == 0 ? "\n" : ",\n";
        out += "        {\"ruleId\": \"";
        out += ruleId(f.rule);
        out += "\", \"ruleIndex\": ";
        out += f.rule == Finding::Rule::Complexity ? "0" : "1";
        out += ", \"level\": \"warning\", \"message\": {\"text\": ";
        // Without validUtf8 here, appendJsonString would write each broken byte as the code point
        // of its value.
        appendJsonString(out, validUtf8(findingMessage(f, f.name)));
        out += "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ";
        appendJsonString(out, pathUri(f.path));
        // SARIF regions count lines from 1, so a line of 0 or less is written as 1.
        out += "}, \"region\": {\"startLine\": " + std::to_string(f.line < 1 ? 1 : f.line);
        out += "}}, \"logicalLocations\": [{\"name\": ";
        appendJsonString(out, validUtf8(f.name));
        out += ", \"kind\": \"function\"}]}], \"properties\": {\"value\": ";
        out += std::to_string(f.value) + ", \"limit\": " + std::to_string(f.limit) + "}}";
    }
    out += findings.empty() ? "]\n" : "\n      ]\n";
    out += "    }\n  ]\n}\n";
    return out;
}

std::string checkstyleReport(const std::vector<Finding>& findings, std::string_view version) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkstyle version=\"";
    appendXmlText(out, version);
    out += "\">\n";
    // The files in the order of their first finding, each with its findings.
    std::unordered_map<std::string_view, std::size_t> fileIndex;
    std::vector<std::vector<const Finding*>> files;
    for (const Finding& f : findings) {
        const auto [it, added] = fileIndex.emplace(f.path, files.size());
        if (added) {
            files.emplace_back();
        }
        files[it->second].push_back(&f);
    }
    for (const auto& group : files) {
        out += "  <file name=\"";
        appendXmlText(out, group.front()->path);
        out += "\">\n";
        for (const Finding* f : group) {
            out += "    <error line=\"" + std::to_string(f->line) +
                   "\" severity=\"warning\" message=\"";
            appendXmlText(out, findingMessage(*f, f->name));
            out += "\" source=\"kestrum.";
            out += ruleId(f->rule);
            out += "\"/>\n";
        }
        out += "  </file>\n";
    }
    out += "</checkstyle>\n";
    return out;
}

} // namespace kestrum
