// VTK XML ImageData (.vti), as vtkXMLImageDataWriter and ParaView write it:
//
//   <VTKFile type="ImageData" byte_order=… header_type=… compressor=…>
//     <ImageData WholeExtent="x0 x1 y0 y1 z0 z1" Origin=… Spacing=… Direction=…>
//       <Piece Extent=…><PointData Vectors="name"><DataArray …>data</DataArray>…
//     </ImageData>
//     <AppendedData encoding="raw">_bytes…</AppendedData>
//   </VTKFile>
//
// The bulk of such a file is array data, which an XML parser would only
// copy. So the parser sees a skeleton: the markup, with every long run of
// text replaced by a reference to its place in the file, and the appended
// raw bytes (which are not XML at all) left out. The arrays are then
// decoded straight from the file's bytes.

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <pugixml.hpp>

#include "formats/field_assembly.h"
#include "formats/readers.h"
#include "formats/vti_data.h"

namespace corvane::formats {

namespace {

using detail::ValueType;

// Text runs longer than this are left out of the skeleton.
constexpr std::size_t long_text = 128;
// The escape character is not allowed in XML 1.0, which keeps this mark apart from real text.
constexpr char text_reference[] = "\x1b@";  // cannot begin the text of a well-formed file

// The texts are views into the input, and `appended` is an offset into it, so both are good only
// while those bytes stay in memory.
struct Skeleton {
    std::string markup;
    std::vector<std::string_view> texts;  // the long runs, in the file
    std::optional<std::size_t> appended;  // where the appended data starts (after its '_')
};

// Walks the input from tag to tag, copying the tags and short texts. A long text becomes the mark,
// its index in `texts` and a space: the first one found is replaced by number 0. The walk ends for
// good at an AppendedData element with content, since raw bytes there may contain any character,
// '<' included.
Skeleton make_skeleton(std::string_view bytes) {
    Skeleton s;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char const* const lt = static_cast<char const*>(std::memchr(bytes.data() + pos, '<', bytes.size() - pos));
        std::size_t const tag = lt ? static_cast<std::size_t>(lt - bytes.data()) : bytes.size();
        std::string_view const text = bytes.substr(pos, tag - pos);
        // Text with an '&' may hold entities that only the XML parser expands, so it stays in the
        // markup however long it is.
        if (text.size() > long_text && text.find('&') == std::string_view::npos) {
            s.markup += text_reference + std::to_string(s.texts.size()) + " ";
            s.texts.push_back(text);
        } else {
            s.markup += text;
        }
        if (tag == bytes.size()) break;
        std::string_view const rest = bytes.substr(tag);
        char const* const gt = static_cast<char const*>(std::memchr(rest.data(), '>', rest.size()));
        // Without a closing '>' the rest of the input is copied as it stands, and the loop ends
        // there.
        std::size_t const end = gt ? tag + static_cast<std::size_t>(gt - rest.data()) + 1 : bytes.size();
        s.markup += bytes.substr(tag, end - tag);
        // A self-closing element has no data and passes through as an ordinary tag.
        if (rest.starts_with("<AppendedData") && gt && gt[-1] != '/') {
            // The raw data begins after the underscore; the XML ends here.
            std::size_t const underscore = bytes.find('_', end);
            // The search began after the tag's '>', so an underscore in an attribute is not
            // mistaken for the start. With no underscore `appended` stays empty, and an array that
            // needs it is refused later.
            if (underscore != std::string_view::npos) s.appended = underscore + 1;
            // The real end tags lie beyond the data and are never reached, so the two elements
            // still open are closed here to keep the markup well-formed.
            s.markup += "</AppendedData></VTKFile>";
            break;
        }
        pos = end;
    }
    return s;
}

// Undoes the replacement made by make_skeleton. Short text comes from the XML document and long
// text from the file's bytes, so the view must not outlive either.
std::string_view element_text(pugi::xml_node node, Skeleton const& skeleton) {
    std::string_view const text = node.child_value();
    if (!text.starts_with(text_reference)) return text;
    std::size_t index = 0;
    std::string_view const digits = text.substr(std::strlen(text_reference));
    std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The index was read from the markup, so it is checked before use; one out of range gives
    // empty text, which the decoders report as missing data.
    return index < skeleton.texts.size() ? skeleton.texts[index] : std::string_view();
}

// Succeeds only if the text holds exactly N finite numbers. A missing attribute reads as empty
// text in pugixml and so fails too. After a failure the first values may already be overwritten,
// so callers must not use them.
template <std::size_t N>
bool parse_numbers(char const* text, double (&values)[N]) {
    std::string_view s(text);
    std::size_t pos = 0;
    for (double& v : values) {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
        std::size_t const start = pos;
        while (pos < s.size() && !std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
        std::optional<double> const n = detail::parse_number(s.substr(start, pos - start));
        // parse_number accepts nan and inf for array data, but in an extent, origin or spacing
        // they would spoil the grid.
        if (!n || !std::isfinite(*n)) return false;
        v = *n;
    }
    // Anything but white space after the last number fails, so seven numbers do not pass as an
    // extent of six.
    return s.find_first_not_of(" \t\r\n", pos) == std::string_view::npos;
}

struct XmlType {
    char const* name;
    ValueType type;
};
// Names are compared exactly, case included; a type not listed here is refused by read_array.
constexpr XmlType xml_types[] = {
    {"Int8", ValueType::int8},       {"UInt8", ValueType::uint8},   {"Int16", ValueType::int16},
    {"UInt16", ValueType::uint16},   {"Int32", ValueType::int32},   {"UInt32", ValueType::uint32},
    {"Int64", ValueType::int64},     {"UInt64", ValueType::uint64}, {"Float32", ValueType::float32},
    {"Float64", ValueType::float64},
};

// Serves one file through one call of read(), which settles the grid and picks the array before
// read_array decodes it. It holds only a view and references, so the bytes, name and options must
// outlive it.
class VtiReader {
public:
    VtiReader(std::string_view bytes, std::string const& name, ReadOptions const& options)
        : bytes_(bytes), name_(name), options_(options) {}
    FieldReadResult read();

private:
    FieldReadResult fail(std::string const& what) const { return read_failure(name_, what); }
    FieldReadResult read_array(pugi::xml_node array, pugi::xml_node file, pugi::xml_node appended, std::int32_t nx,
                               std::int32_t ny, DataFrame frame);

    std::string_view bytes_;
    std::string const& name_;
    ReadOptions const& options_;
    Skeleton skeleton_;
};

// Checks run from the outside in: XML, file type, extent, geometry, piece, then array. Each later
// step relies on the earlier ones, and no array data is decoded before the grid is known.
FieldReadResult VtiReader::read() {
    // Kept as a member because read_array needs it again to find the long texts and the appended
    // data.
    skeleton_ = make_skeleton(bytes_);
    pugi::xml_document document;
    pugi::xml_parse_result const parsed = document.load_buffer(skeleton_.markup.data(), skeleton_.markup.size(),
                                                               pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) return fail(std::string("not well-formed XML: ") + parsed.description());
    pugi::xml_node const file = document.child("VTKFile");
    if (!file) return fail("not a VTK XML file (no VTKFile element)");
    std::string_view const type = file.attribute("type").value();
    if (type != "ImageData")
        return fail("a VTK XML file of type \"" + std::string(type) + "\"; only ImageData is read");
    pugi::xml_node const image = file.child("ImageData");
    if (!image) return fail("no ImageData element");

    long long extent[6];
    {
        double e[6];
        if (!parse_numbers(image.attribute("WholeExtent").value(), e))
            return fail("ImageData: WholeExtent needs six whole numbers");
        for (int k = 0; k < 6; ++k) {
            // The limit makes the conversion to long long valid and also keeps the differences
            // below from overflowing: two bounds are at most 8e18 apart, and the type holds about
            // 9.2e18.
            if (e[k] != std::floor(e[k]) || std::fabs(e[k]) > 4e18)
                return fail("ImageData: WholeExtent needs six whole numbers");
            extent[k] = static_cast<long long>(e[k]);
        }
    }
    // Only equality matters, not the position: a z range of "3 3" is a single layer as well.
    if (extent[4] != extent[5])
        return fail("ImageData: WholeExtent has " + std::to_string(extent[5] - extent[4] + 1) +
                    " layers in z; only a single layer is read");
    if (extent[1] < extent[0] || extent[3] < extent[2]) return fail("ImageData: WholeExtent is empty");
    // Extents are inclusive point indices, so "0 9 0 4 0 0" gives 10 by 5 points. The emptiness
    // test above keeps the differences from being negative before they become unsigned.
    std::uint64_t const nx = static_cast<std::uint64_t>(extent[1] - extent[0]) + 1;
    std::uint64_t const ny = static_cast<std::uint64_t>(extent[3] - extent[2]) + 1;
    // Whether the file holds them is checked with the array, whose type and encoding give the size.
    if (std::string const problem = check_grid_counts(nx, ny, std::numeric_limits<std::uint64_t>::max(), 1);
        !problem.empty())
        return fail("ImageData: WholeExtent: " + problem);

    // These values stand when the attributes are absent; an attribute that is present but
    // malformed is an error, not a reason to fall back on them.
    double origin[3] = {0.0, 0.0, 0.0}, spacing[3] = {1.0, 1.0, 1.0};
    if (image.attribute("Origin") && !parse_numbers(image.attribute("Origin").value(), origin))
        return fail("ImageData: Origin needs three finite numbers");
    // The z spacing may be zero or negative, because a single layer never uses it.
    if (image.attribute("Spacing") &&
        (!parse_numbers(image.attribute("Spacing").value(), spacing) || !(spacing[0] > 0.0) || !(spacing[1] > 0.0)))
        return fail("ImageData: Spacing needs three finite numbers, the first two positive");
    if (image.attribute("Direction")) {
        double direction[9];
        double const identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        if (!parse_numbers(image.attribute("Direction").value(), direction) ||
            !std::equal(direction, direction + 9, identity))
            return fail("ImageData: Direction is not the identity; rotated or flipped images are not read");
    }
    // Origin is the place of index 0, not of the first point stored. With Origin 1, Spacing 0.5
    // and an x extent starting at 5, the frame starts at 1 + 5 * 0.5 = 3.5.
    DataFrame const frame{origin[0] + static_cast<double>(extent[0]) * spacing[0],
                          origin[1] + static_cast<double>(extent[2]) * spacing[1], spacing[0], spacing[1]};

    pugi::xml_node const piece = image.child("Piece");
    if (!piece) return fail("ImageData has no Piece");
    if (piece.next_sibling("Piece")) return fail("ImageData has several pieces; only a single piece is read");
    double piece_extent[6];
    // Comparing doubles with integers is exact here, since the whole extent was itself converted
    // from whole doubles.
    if (!parse_numbers(piece.attribute("Extent").value(), piece_extent) ||
        !std::equal(piece_extent, piece_extent + 6, extent))
        return fail("Piece: its Extent is not the WholeExtent");

    pugi::xml_node const points = piece.child("PointData");
    // The array named by --array; else the one PointData marks as its
    // vectors; else the first of 2 or 3 components.
    std::string const active = points.attribute("Vectors").value();
    // One pass finds all three candidates, the first match winning in each case, and collects the
    // list of arrays for the error messages. A file without PointData gives a null node with no
    // children, and so ends in the "none" message.
    pugi::xml_node chosen, marked, first_vector;
    std::string present;
    for (pugi::xml_node array : points.children("DataArray")) {
        std::string const array_name = array.attribute("Name").value();
        // An absent NumberOfComponents counts as 1, so such an array is never taken as the first
        // vector.
        int const components = array.attribute("NumberOfComponents").as_int(1);
        present += (present.empty() ? "" : ", ") + array_name + " (" + std::to_string(components) +
                   (components == 1 ? " component)" : " components)");
        if (!chosen && !options_.array_name.empty() && array_name == options_.array_name) chosen = array;
        if (!marked && !active.empty() && array_name == active) marked = array;
        if (!first_vector && (components == 2 || components == 3)) first_vector = array;
    }
    // A requested name has no fallback: if it is missing the read fails. Otherwise the marked
    // array wins even when its component count is wrong, and read_array then refuses it; only a
    // mark that matches no array falls through to the first vector.
    if (options_.array_name.empty()) chosen = marked ? marked : first_vector;
    if (chosen)
        return read_array(chosen, file, file.child("AppendedData"), static_cast<std::int32_t>(nx),
                          static_cast<std::int32_t>(ny), frame);
    if (present.empty()) present = "none";
    if (!options_.array_name.empty())
        return fail("PointData has no array named \"" + options_.array_name + "\"; arrays present: " + present);
    return fail("PointData has no vector array (2 or 3 components); arrays present: " + present);
}

// Works out the layout and encoding from the attributes of the array, the file and the
// AppendedData element, then hands the payload to the matching decoder. `appended` may be a null
// node, which matters only for the appended format.
FieldReadResult VtiReader::read_array(pugi::xml_node array, pugi::xml_node file, pugi::xml_node appended,
                                      std::int32_t nx, std::int32_t ny, DataFrame frame) {
    std::string const what = std::string("DataArray \"") + array.attribute("Name").value() + "\"";
    int const components = array.attribute("NumberOfComponents").as_int(1);
    // Repeated here because an array chosen by name or by mark has not had its components checked
    // yet.
    if (components < 2 || components > 3)
        return fail(what + " has " + std::to_string(components) + (components == 1 ? " component" : " components") +
                    "; a vector array has 2 or 3");
    std::string_view const type_name = array.attribute("type").value();
    std::optional<ValueType> type;
    for (XmlType const& t : xml_types)
        if (type_name == t.name) type = t.type;
    if (!type)
        return fail(what + ": type \"" + std::string(type_name) +
                    "\" is not read; accepted: Float32, Float64, and Int8 to UInt64 (converted to double)");
    // Both counts are widened before they are multiplied: 50000 by 50000 points are 2.5e9, too
    // many for a 32-bit product.
    detail::ArrayLayout const layout{*type, components, static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)};

    std::string_view const format = array.attribute("format").value();
    std::vector<Vector2> samples;
    std::string problem;
    if (format == "ascii") {
        problem = detail::decode_ascii_array(element_text(array, skeleton_), layout,
                                             ReadInterruption(options_.interrupted), samples);
    } else {
        // These attributes are examined only for binary data, so an ASCII file may lack byte_order
        // and still be read.
        detail::BinaryEncoding encoding;
        std::string_view const order = file.attribute("byte_order").value();
        if (order != "LittleEndian" && order != "BigEndian")
            return fail("VTKFile: byte_order is \"" + std::string(order) + "\", not LittleEndian or BigEndian");
        encoding.big_endian = order == "BigEndian";
        std::string_view const header = file.attribute("header_type").value();
        if (!header.empty() && header != "UInt32" && header != "UInt64")
            return fail("VTKFile: header_type is \"" + std::string(header) + "\", not UInt32 or UInt64");
        // A missing header_type means 32-bit words.
        encoding.header64 = header == "UInt64";
        std::string_view const compressor = file.attribute("compressor").value();
        if (!compressor.empty() && compressor != "vtkZLibDataCompressor")
            return fail("VTKFile: compressor " + std::string(compressor) +
                        " is not read; only vtkZLibDataCompressor is");
        encoding.zlib = !compressor.empty();
        std::string_view payload;
        if (format == "binary") {
            // The encoding's default of base64 stands for inline data; only the appended branch
            // changes it.
            payload = element_text(array, skeleton_);
        } else if (format == "appended") {
            std::string_view const encoding_name = appended.attribute("encoding").value();
            if (!appended || !skeleton_.appended) return fail(what + " is appended, but the file has no AppendedData");
            if (encoding_name != "raw" && encoding_name != "base64")
                return fail("AppendedData: encoding \"" + std::string(encoding_name) + "\" is neither raw nor base64");
            encoding.base64 = encoding_name == "base64";
            unsigned long long offset = 0;
            std::string_view const offset_text = array.attribute("offset").value();
            auto const [end, error] =
                std::from_chars(offset_text.data(), offset_text.data() + offset_text.size(), offset);
            // The whole attribute must be consumed, so an empty offset, a sign, a leading space or
            // trailing characters are refused.
            if (error != std::errc{} || end != offset_text.data() + offset_text.size())
                return fail(what + ": offset \"" + std::string(offset_text) + "\" is not a whole number");
            std::size_t const start = *skeleton_.appended;
            // Subtracting on the right avoids an overflow that adding a huge offset to start could
            // cause. An offset equal to the remaining size passes and leaves an empty payload,
            // which the decoder reports as cut short.
            if (offset > bytes_.size() - start)
                return fail(what + ": offset " + std::to_string(offset) + " is past the end of the appended data");
            // The view runs to the end of the file, over later arrays and the closing tags. The
            // decoder stops by the sizes in the payload's own header, not by the end of this view.
            payload = bytes_.substr(start + static_cast<std::size_t>(offset));
        } else {
            return fail(what + ": format \"" + std::string(format) + "\" is not ascii, binary or appended");
        }
        problem =
            detail::decode_binary_array(payload, encoding, layout, ReadInterruption(options_.interrupted), samples);
    }
    // Must come before the general error, which would put the file's name in front and hide the
    // bare text by which callers recognise an abandoned read.
    if (problem == interrupted_error) return interrupted_read();
    if (!problem.empty()) return fail(what + ": " + problem);
    return assemble_field(std::move(samples), nx, ny, frame, {}, name_, "vti");
}

}  // namespace

// The reader lives only for this call, so its references to the arguments stay valid. The result
// owns its field and strings and keeps no view of `bytes`.
FieldReadResult parse_vti(std::string_view bytes, std::string const& name, ReadOptions const& options) {
    VtiReader reader(bytes, name, options);
    FieldReadResult result = reader.read();
    result.format = "vti";
    return result;
}

}  // namespace corvane::formats
