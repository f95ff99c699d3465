/*
 * Takes apart a one-page PDF held in memory and writes it back with the page and its content
 * replaced and further objects appended. A successful read has to come first: it fills the
 * offsets, object numbers and content view the other methods use, and new numbers follow on from
 * its table. The add methods then collect bodies and resource names, and write puts the old
 * objects, the collected ones and a fresh cross-reference table on the stream. A stream that
 * cannot be deflated is remembered in a flag, which write checks before its first byte goes out.
 */
#include "render/pdf_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <utility>

namespace corvane::render::detail {

namespace {

// PDF's six white-space characters; NUL counts among them, which std::isspace would not accept.
bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// Gives text.size() when nothing but white space is left, so a caller checks the result before
// indexing with it.
std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size() && is_space(text[at])) ++at;
    return at;
}

// A non-negative integer at `at` (after white space); `at` moves past it.
bool read_integer(std::string_view text, std::size_t& at, std::size_t& value) {
    at = skip_space(text, at);
    // An unsigned from_chars takes no sign, so "-1" fails, as does a number too large for size_t;
    // `value` then keeps what it had.
    auto const [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() + at) return false;
    at = static_cast<std::size_t>(end - text.data());
    return true;
}

// The value of `key` in a dictionary's text: an object reference "N 0 R",
// or with `direct` a plain integer too; 0 when it is neither.
int reference_after(std::string_view text, std::string_view key, bool direct = false) {
    std::size_t at = text.find(key);
    if (at == std::string_view::npos) return 0;
    at += key.size();
    std::size_t number = 0, generation = 0;
    // The bound keeps the casts to int below in range.
    if (!read_integer(text, at, number) || number > 1u << 30) return 0;
    std::size_t after = at;
    if (read_integer(text, after, generation) && generation == 0) {
        after = skip_space(text, after);
        if (after < text.size() && text[after] == 'R') return static_cast<int>(number);
    }
    // "/Length 12 0 R" has returned 12 by now. "/Count 1" comes here and gives 1 with `direct`,
    // and 0 without it.
    return direct ? static_cast<int>(number) : 0;
}

}  // namespace

std::string deflated(std::string_view bytes, int level) {
    // The destructor frees the compressor on both ways out of the function.
    struct Compressor {
        libdeflate_compressor* c;
        explicit Compressor(int level) : c(libdeflate_alloc_compressor(level)) {}
        ~Compressor() { libdeflate_free_compressor(c); }
    } const compressor(level);
    if (!compressor.c) return {};
    // Sized for the worst case, then cut to the bytes produced. Even empty input deflates to a
    // header and a checksum, so an empty result can only mean failure.
    std::string out(libdeflate_zlib_compress_bound(compressor.c, bytes.size()), '\0');
    out.resize(libdeflate_zlib_compress(compressor.c, bytes.data(), bytes.size(), out.data(), out.size()));
    return out;
}

void append_pdf_number(std::string& out, double value, int decimals) {
    char text[64];
    // Below 1e15 the digits, sign and point leave over 40 characters of the buffer for decimals.
    // Infinities and NaN, which PDF cannot express, become 0.
    if (!std::isfinite(value) || std::abs(value) >= 1e15) value = 0.0;
    auto const [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    char* last = error == std::errc() ? end : text;
    // Zeros are dropped only behind a point: 12.5000 becomes 12.5 and 3.0000 becomes 3, but 100
    // written with no decimals has to stay 100.
    if (std::find(text, last, '.') != last) {
        while (last[-1] == '0') --last;
        if (last[-1] == '.') --last;
    }
    // A small negative such as -0.00001 rounds to -0.0000 and is trimmed to -0, which is written
    // as 0.
    if (last - text == 2 && text[0] == '-' && text[1] == '0') {
        text[0] = '0';
        last = text + 1;
    }
    out.append(text, last);
}

bool PagePdf::read(std::string bytes) {
    bytes_ = std::move(bytes);
    std::string_view const file = bytes_;
    // Searched from the end, so the last startxref in the file is the one used.
    std::size_t at = file.rfind("startxref");
    if (at == std::string_view::npos) return false;
    at += 9;
    if (!read_integer(file, at, xref_) || xref_ >= file.size() || file.substr(xref_, 4) != "xref") return false;
    at = xref_ + 4;
    std::size_t first = 0, count = 0;
    // A single section starting at object 0 is accepted, so an entry's place in the table is its
    // object number. The cap on count bounds the allocation that follows.
    if (!read_integer(file, at, first) || !read_integer(file, at, count) || first != 0 || count > 1u << 20)
        return false;
    offsets_.assign(count, 0);
    for (std::size_t n = 0; n < count; ++n) {
        std::size_t offset = 0, generation = 0;
        if (!read_integer(file, at, offset) || !read_integer(file, at, generation)) return false;
        at = skip_space(file, at);
        if (at >= file.size()) return false;
        if (file[at] == 'n') {
            // An object in use has to start before the table, because head and write take its
            // bytes from the stretch that ends at xref_.
            if (offset >= xref_ || generation != 0) return false;
            offsets_[n] = offset;
        }
        ++at;
    }
    std::string_view const trailer = file.substr(at);
    if (trailer.find("trailer") == std::string_view::npos) return false;
    root_ = reference_after(trailer, "/Root");
    info_ = reference_after(trailer, "/Info");

    // The head of object n: its text up to its stream or its end, after
    // checking that it is object n.
    auto const head = [&](int n) -> std::string_view {
        // An empty view stands for a number that is out of range or not in use. Searches in it
        // find nothing, so the checks below fail without a test of their own.
        if (n <= 0 || static_cast<std::size_t>(n) >= offsets_.size() || offsets_[n] == 0) return {};
        std::string_view text = file.substr(offsets_[n], xref_ - offsets_[n]);
        std::size_t k = 0, number = 0, generation = 0;
        if (!read_integer(text, k, number) || number != static_cast<std::size_t>(n) ||
            !read_integer(text, k, generation) || text.substr(skip_space(text, k), 3) != "obj")
            return {};
        // If neither word occurs, both finds give npos and the whole text is kept.
        return text.substr(0, std::min(text.find("stream"), text.find("endobj")));
    };
    std::string_view const catalog = head(root_);
    if (catalog.find("/Catalog") == std::string_view::npos) return false;
    std::string_view const pages = head(reference_after(catalog, "/Pages"));
    std::size_t const kids = pages.find("/Kids");
    if (kids == std::string_view::npos || reference_after(pages, "/Count", true) != 1) return false;
    std::size_t bracket = pages.find('[', kids);
    if (bracket == std::string_view::npos) return false;
    page_ = reference_after(pages.substr(bracket), "[");
    std::string_view const page = head(page_);
    if (page.find("/Page") == std::string_view::npos) return false;
    parent_ = reference_after(page, "/Parent");
    contents_ = reference_after(page, "/Contents");
    resources_ = reference_after(page, "/Resources");
    std::size_t const box = page.find("/MediaBox");
    // A missing key or bracket carries npos through to `close`, so one test below covers all three
    // searches.
    std::size_t const open = box == std::string_view::npos ? box : page.find('[', box);
    std::size_t const close = open == std::string_view::npos ? open : page.find(']', open);
    if (parent_ == 0 || contents_ == 0 || resources_ == 0 || close == std::string_view::npos) return false;
    media_box_ = std::string(page.substr(open, close + 1 - open));

    std::string_view const content = head(contents_);
    std::size_t const length_key = content.find("/Length");
    if (content.empty() || length_key == std::string_view::npos) return false;
    std::size_t length = 0;
    // The length may be an object of its own: for "/Length 6 0 R", head(6) gives "6 0 obj 1234",
    // where 6 and 0 are skipped, then "obj", and 1234 is read.
    if (int const length_object = reference_after(content, "/Length"); length_object != 0) {
        std::string_view const value = head(length_object);
        std::size_t k = 0, skip = 0;
        if (value.empty() || !read_integer(value, k, skip) || !read_integer(value, k, skip)) return false;
        k = skip_space(value, k) + 3;  // past "obj"
        if (!read_integer(value, k, length)) return false;
    } else {
        std::size_t k = length_key + 7;
        if (!read_integer(content, k, length)) return false;
    }
    content_deflated_ = content.find("/FlateDecode") != std::string_view::npos;
    // A filter entry without FlateDecode is refused, since write can describe the copied bytes
    // only as deflated or as plain.
    if (content.find("/Filter") != std::string_view::npos && !content_deflated_) return false;
    // "stream" and its end of line, then the data.
    std::size_t data = offsets_[contents_] + content.size();
    // head stops just before the keyword, so the object's offset plus the head's size is where
    // "stream" must stand.
    if (file.substr(data, 6) != "stream") return false;
    data += 6;
    if (file.substr(data, 2) == "\r\n") data += 2;
    else if (file.substr(data, 1) == "\n") data += 1;
    else return false;
    // Checks the stated length against the file: "endstream" has to follow the data, with white
    // space between them at most.
    if (data + length > xref_ || file.substr(skip_space(file, data + length), 9) != "endstream") return false;
    content_data_ = file.substr(data, length);
    return true;
}

// With 12 entries in the old table, numbered 0 to 11, the first object added gets 12 and the next
// 13.
int PagePdf::add(std::string body) {
    added_.push_back(std::move(body));
    return static_cast<int>(offsets_.size() + added_.size() - 1);
}

int PagePdf::add_stream(std::string_view dictionary, std::string_view data, int level) {
    std::string const packed = deflated(data, level);
    // The object is added even so and its number returned, so a caller can go on; write reports
    // the failure.
    if (packed.empty()) deflate_failed_ = true;
    std::string body = "<< ";
    body += dictionary;
    body += " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n";
    body += packed;
    body += "\nendstream";
    return add(std::move(body));
}

// The counter is shared by the categories, so names run Cv1, Cv2 and so on without repeating. The
// entries gather as text, " /Cv1 12 0 R", ready for the page's dictionary.
std::string PagePdf::add_resource(std::string const& category, int object) {
    std::string const name = "Cv" + std::to_string(++named_);
    resources_by_category_[category] += " /" + name + " " + std::to_string(object) + " 0 R";
    return name;
}

bool PagePdf::write(std::ostream& stream, std::string_view content) {
    // The old page's content, drawn over the new one's.
    std::string form =
        "<< /Type /XObject /Subtype /Form /BBox " + media_box_ + " /Resources " + std::to_string(resources_) + " 0 R";
    if (content_deflated_) form += " /Filter /FlateDecode";
    form += " /Length " + std::to_string(content_data_.size()) + " >>\nstream\n";
    // The stored bytes are copied without inflating them, so the filter and length above must
    // describe them as they stand in the old file.
    form += content_data_;
    form += "\nendstream";
    // The form is written under the old content's number, which is why the resource points at
    // contents_. This has to precede the loop that lists the resources.
    std::string const overlay = add_resource("XObject", contents_);
    std::string whole(content);
    whole += "q /" + overlay + " Do Q\n";
    int const page_content = add_stream("", whole);
    // Tested after the last add_stream and before the first put.
    if (deflate_failed_) return false;

    std::string page = "<< /Type /Page /Parent " + std::to_string(parent_) + " 0 R /MediaBox " + media_box_ +
                       " /Contents " + std::to_string(page_content) +
                       " 0 R /Group << /Type /Group /S /Transparency /I true /CS /DeviceRGB >> /Resources <<";
    for (auto const& [category, entries] : resources_by_category_) page += " /" + category + " <<" + entries + " >>";
    page += " >> >>";

    std::string_view const file = bytes_;
    std::vector<std::size_t> order;
    for (std::size_t n = 1; n < offsets_.size(); ++n)
        if (offsets_[n] != 0) order.push_back(n);
    // In order of offset, an object's bytes end where the next one's begin, or at the table for
    // the last.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return offsets_[a] < offsets_[b]; });
    std::size_t const header = order.empty() ? xref_ : offsets_[order.front()];
    std::size_t const objects = offsets_.size() + added_.size();
    std::vector<std::size_t> written(objects, 0);
    std::size_t position = 0;
    // Counts the bytes itself, so offsets run from the first byte written here and the stream need
    // not be seekable.
    auto const put = [&](std::string_view bytes) {
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        position += bytes.size();
    };
    auto const put_object = [&](std::size_t n, std::string_view body) {
        written[n] = position;
        put(std::to_string(n) + " 0 obj\n");
        put(body);
        put("\nendobj\n");
    };
    put(file.substr(0, header));
    for (std::size_t k = 0; k < order.size(); ++k) {
        std::size_t const n = order[k];
        std::size_t const end = k + 1 < order.size() ? offsets_[order[k + 1]] : xref_;
        if (n == static_cast<std::size_t>(page_)) put_object(n, page);
        else if (n == static_cast<std::size_t>(contents_)) put_object(n, form);
        else {
            // These bytes already hold the "N 0 obj" line and "endobj", so only the offset is new
            // and put_object would double them.
            written[n] = position;
            put(file.substr(offsets_[n], end - offsets_[n]));
        }
    }
    for (std::size_t k = 0; k < added_.size(); ++k) put_object(offsets_.size() + k, added_[k]);

    std::size_t const xref = position;
    // Readers rely on entries of exactly 20 bytes, so the space before the newline must stay.
    // Object 0 heads the list of free entries.
    std::string table = "xref\n0 " + std::to_string(objects) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t n = 1; n < objects; ++n) {
        if (written[n] == 0) std::snprintf(entry, sizeof entry, "0000000000 00001 f \n");
        else std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", written[n]);
        table += entry;
    }
    table += "trailer\n<< /Size " + std::to_string(objects) + " /Root " + std::to_string(root_) + " 0 R";
    if (info_ != 0) table += " /Info " + std::to_string(info_) + " 0 R";
    table += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    put(table);
    return static_cast<bool>(stream);
}

}  // namespace corvane::render::detail
