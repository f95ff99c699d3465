#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The PDF figure's file: a one-page PDF as cairo writes it (the colour bar,
// the axes and their texts, with the fonts they use), read back and written
// again with a page of the figure's own whose content draws the lines,
// arrowheads and pictures and then cairo's old page, made a form XObject,
// over them. Cairo's objects keep their numbers and their bytes; only the
// page and its content are replaced, so the fonts stay as cairo embedded them.
namespace corvane::render::detail {

// In zlib's format, deflated at libdeflate's fastest level: a dense
// figure's content is tens of megabytes of digits, which zlib's default
// level takes eight times as long over, and its fastest level three times,
// for files 5 % smaller and 4 % larger. Empty if it cannot be done.
std::string deflated(std::string_view bytes, int level = 1);

// Appends a number with at most `decimals` digits after the point, trailing
// zeros and a trailing point dropped, as PDF writes reals (no exponent).
void append_pdf_number(std::string& out, double value, int decimals = 4);

class PagePdf {
public:
    PagePdf() = default;
    // The content is a view of the file's bytes.
    PagePdf(PagePdf const&) = delete;
    PagePdf& operator=(PagePdf const&) = delete;

    // Reads cairo's file: a classic cross-reference table, a catalog, one
    // page with one content stream and its resources by reference. False for
    // anything else, and then nothing is to be written from it.
    bool read(std::string bytes);

    // The page's MediaBox, as the file has it: "[ 0 0 w h ]".
    std::string_view media_box() const { return media_box_; }

    // An object added to the file, `body` being what lies between "N 0 obj"
    // and "endobj"; its number.
    int add(std::string body);
    // A stream object: `dictionary` without its Length; `data` deflated here.
    int add_stream(std::string_view dictionary, std::string_view data, int level = 1);
    // A resource of the new page, by category ("XObject", "Pattern",
    // "ExtGState"): its name (without the slash) for the content to use.
    std::string add_resource(std::string const& category, int object);

    // The whole file: cairo's objects, the old page's content as a form
    // XObject, the new page whose content is `content` (deflated here)
    // followed by that form, and the objects added. False, and nothing
    // written, when a stream could not be deflated; otherwise whether the
    // stream is still good.
    bool write(std::ostream& stream, std::string_view content);

private:
    std::string bytes_;
    std::vector<std::size_t> offsets_;  // by object number; 0: not in use
    std::size_t xref_ = 0;
    int root_ = 0, info_ = 0;
    int page_ = 0, parent_ = 0, contents_ = 0, resources_ = 0;
    std::string media_box_;
    std::string_view content_data_;  // the old page's content, as stored
    bool content_deflated_ = false;
    std::vector<std::string> added_;
    std::map<std::string, std::string> resources_by_category_;
    int named_ = 0;
    bool deflate_failed_ = false;
};

}  // namespace corvane::render::detail
