/*
 * Parses a small, strict subset of XML into a tree of elements by recursive descent. One offset
 * moves forward through the text; every helper starts there and advances it past what it has
 * accepted, so it stays within the text. A failure records a message once and passes up through
 * the recursion as false, and the caller of the parser then receives an empty root.
 */
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::testing {

// Just enough XML to read back what the SVG exporter writes, and strict about
// it: an optional declaration, elements with double-quoted attributes, and
// nothing but whitespace between tags. Any other content, an unquoted or
// repeated attribute, a mismatched end tag or trailing text is an error.
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<XmlElement> children;

    // The fallback contains '<', which the parser rejects in values, so a missing attribute cannot
    // be mistaken for a real one.
    std::string attribute(std::string const& key) const {
        auto const it = attributes.find(key);
        return it == attributes.end() ? "<missing " + key + ">" : it->second;
    }
};

class TinyXmlParser {
public:
    // Keeps a view and no copy: the text must outlive the parser.
    explicit TinyXmlParser(std::string_view text) : text_(text) {}

    // The root element; on failure `error()` says where and why.
    XmlElement parse_document() {
        XmlElement root;
        skip_space();
        if (text_.substr(at_).starts_with("<?xml")) {
            std::size_t const end = text_.find("?>", at_);
            if (end == std::string_view::npos) return fail("unterminated declaration");
            at_ = end + 2;
            skip_space();
        }
        if (!element(root)) return {};
        skip_space();
        if (at_ != text_.size()) return fail("text after the root element");
        return root;
    }

    std::string const& error() const { return error_; }

private:
    XmlElement fail(std::string const& why) {
        // The first message wins, with the offset at the moment of failure.
        if (error_.empty()) error_ = why + " at offset " + std::to_string(at_);
        return {};
    }
    bool failed(std::string const& why) {
        fail(why);
        return false;
    }
    void skip_space() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Consumes s only on a full match, so callers can try one token after another from the same
    // place.
    bool take(std::string_view s) {
        if (!text_.substr(at_).starts_with(s)) return false;
        at_ += s.size();
        return true;
    }
    std::string name() {
        std::size_t const start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-' ||
                                      text_[at_] == ':' || text_[at_] == '_'))
            ++at_;
        return std::string(text_.substr(start, at_ - start));
    }

    bool element(XmlElement& e) {
        if (!take("<")) return failed("expected '<'");
        e.name = name();
        if (e.name.empty()) return failed("expected an element name");
        for (;;) {
            skip_space();
            if (take("/>")) return true;
            if (take(">")) break;
            std::string const key = name();
            if (key.empty() || !take("=\"")) return failed("expected a quoted attribute in <" + e.name + ">");
            std::size_t const end = text_.find('"', at_);
            if (end == std::string_view::npos) return failed("unterminated attribute " + key);
            std::string value(text_.substr(at_, end - at_));
            // Refusing '&' means there are no entities to decode, so a stored value is the literal
            // text.
            if (value.find_first_of("<&") != std::string::npos) return failed("markup in attribute " + key);
            if (!e.attributes.emplace(key, std::move(value)).second) return failed("repeated attribute " + key);
            at_ = end + 1;
        }
        for (;;) {
            skip_space();
            // Tried before the test for '<', or an end tag would be taken for a child.
            if (take("</")) {
                if (name() != e.name || !take(">")) return failed("end tag does not match <" + e.name + ">");
                return true;
            }
            if (at_ >= text_.size() || text_[at_] != '<') return failed("text inside <" + e.name + ">");
            e.children.emplace_back();
            // The reference to the new child stays valid, as the recursion adds only to that
            // child's own list.
            if (!element(e.children.back())) return false;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string error_;
};

}  // namespace corvane::testing
