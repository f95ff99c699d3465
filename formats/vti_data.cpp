/*
 * Decodes the data of one VTK array, written as text numbers, raw bytes or base64, plain or in
 * zlib blocks, into two-component samples. Binary input passes through a PayloadReader, which
 * hands out the next bytes on request, to a TupleDecoder, which cuts them into tuples. The reader
 * only moves forward, so the order is fixed: header words, checks of the sizes against the grid's
 * byte count, allocation, then data. Successive takes share one scratch buffer, so the view from
 * one take must be used up before the next. Problems come back as text, and an empty string means
 * success.
 */
#include "formats/vti_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

#include <zlib.h>

namespace corvane::formats::detail {

namespace {

// One table per position of a character in its group of four, holding the
// six bits already shifted into place; anything that is not a base64 digit
// sets the top bit, so that one test after or-ing four entries finds it.
struct Base64Tables {
    // Shifted digits occupy bits 0 to 23 only, so bit 31 is free to mark a bad character and
    // survives the or of four entries.
    std::array<std::uint32_t, 256> shifted[4];
    Base64Tables() {
        char const digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (auto& table : shifted) table.fill(0x80000000u);
        for (std::uint32_t v = 0; v < 64; ++v) {
            auto const c = static_cast<unsigned char>(digits[v]);
            // For "TWFu" the values 19, 22, 5 and 46 are shifted by 18, 12, 6 and 0 and or to
            // 0x4D616E, the bytes "Man".
            for (int k = 0; k < 4; ++k) shifted[k][c] = v << (18 - 6 * k);
        }
    }
};
Base64Tables const tables;

// The table of the last position has a shift of 0, so it gives the plain value 0 to 63, or the top
// bit for a character that is not a digit.
std::uint32_t digit(unsigned char c) { return tables.shifted[3][c]; }

// Base64 text decoded on demand. Runs encoded one after the other (each
// padded with '=') read as one stream; white space between characters is
// skipped.
class Base64Stream {
public:
    // Keeps a view, not a copy: the text must outlive the stream.
    explicit Base64Stream(std::string_view text) : text_(text) {}

    // Decodes up to n bytes; fewer at the end of the text or before a character that is not base64.
    std::size_t read(char* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            // Bytes left over from an earlier group come before anything still in the text, so
            // they go out first. A read of 4 bytes takes three by the fast path and one from a
            // second group, whose other two wait here for the next call.
            if (pending_size_ > 0) {
                std::size_t const take = std::min(pending_size_, n - done);
                std::memcpy(out + done, pending_ + pending_start_, take);
                pending_start_ += take;
                pending_size_ -= take;
                done += take;
                continue;
            }
            // The fast path: whole groups of four digits straight into out.
            unsigned char const* p = reinterpret_cast<unsigned char const*>(text_.data());
            while (n - done >= 3 && text_.size() - pos_ >= 4) {
                std::uint32_t const bits = tables.shifted[0][p[pos_]] | tables.shifted[1][p[pos_ + 1]] |
                                           tables.shifted[2][p[pos_ + 2]] | tables.shifted[3][p[pos_ + 3]];
                // pos_ has not moved yet, so next_group sees the same four characters again and
                // can tell white space and padding from a bad character.
                if (bits & 0x80000000u) break;
                out[done] = static_cast<char>(bits >> 16);
                out[done + 1] = static_cast<char>(bits >> 8);
                out[done + 2] = static_cast<char>(bits);
                done += 3;
                pos_ += 4;
            }
            // Reached with fewer than 3 bytes wanted, fewer than 4 characters left, or a group the
            // fast path declined. After a slow group the outer loop copies pending_ out and tries
            // the fast path again.
            if (done < n && !next_group()) break;
        }
        return done;
    }

    // Drops what is left of the group just read: a run ends there.
    void end_run() { pending_size_ = 0; }

    // At most this many bytes are left to decode.
    std::size_t bound() const { return pending_size_ + (text_.size() - pos_) / 4 * 3; }

private:
    // Decodes one group the slow way (white space, padding) into pending_.
    bool next_group() {
        // Characters passed before a false return are not given back, so a group broken by the end
        // of the text is lost.
        std::uint32_t values[4];
        int count = 0, padding = 0;
        while (count + padding < 4) {
            if (pos_ >= text_.size()) return false;
            auto const c = static_cast<unsigned char>(text_[pos_]);
            if (std::isspace(c)) {
                ++pos_;
                continue;
            }
            // One digit carries only six bits, less than a byte, so padding can start no earlier
            // than the third character.
            if (c == '=' && count >= 2) {
                ++padding;
                ++pos_;
                continue;
            }
            std::uint32_t const v = digit(c);
            // A digit after padding, as in "QQ=A", makes the group invalid.
            if ((v & 0x80000000u) || padding > 0) return false;
            values[count++] = v;
            ++pos_;
        }
        std::uint32_t bits = 0;
        for (int k = 0; k < count; ++k) bits |= values[k] << (18 - 6 * k);
        pending_[0] = static_cast<char>(bits >> 16);
        pending_[1] = static_cast<char>(bits >> 8);
        pending_[2] = static_cast<char>(bits);
        pending_start_ = 0;
        // Two digits give one byte, three give two and four give three: "QQ==" yields just "A".
        // The count is at least 2 here, so a true return always brings a byte and read() cannot
        // loop without progress.
        pending_size_ = static_cast<std::size_t>(count - 1);
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    char pending_[3] = {};
    std::size_t pending_start_ = 0, pending_size_ = 0;
};

// The payload as bytes: a view into raw appended data, or decoded base64.
class PayloadReader {
public:
    // Both sources get the whole payload, but only the one chosen by is_base64_ ever advances.
    PayloadReader(std::string_view payload, bool base64) : raw_(payload), base64_(payload), is_base64_(base64) {}

    // Gives exactly n bytes or nothing. A raw view points into the payload, while a base64 one
    // points into scratch and dies with the next take that uses the same buffer.
    std::optional<std::string_view> take(std::size_t n, std::vector<char>& scratch) {
        if (!is_base64_) {
            if (n > raw_.size() - raw_pos_) return std::nullopt;
            std::string_view const bytes = raw_.substr(raw_pos_, n);
            raw_pos_ += n;
            return bytes;
        }
        if (scratch.size() < n) scratch.resize(n);
        if (base64_.read(scratch.data(), n) != n) return std::nullopt;
        return std::string_view(scratch.data(), n);
    }
    void end_run() {
        if (is_base64_) base64_.end_run();
    }
    // Exact for raw data but only an upper limit for base64, where white space and padding count
    // as if they were digits. A size that passes this test can therefore still fail in take.
    std::size_t bound() const { return is_base64_ ? base64_.bound() : raw_.size() - raw_pos_; }

private:
    std::string_view raw_;
    std::size_t raw_pos_ = 0;
    Base64Stream base64_;
    bool is_base64_;
};

// Builds the value from its most significant byte down, whatever the machine's own order: the
// bytes 10 00 00 00 (hex) are 16 in a little-endian file and 0x10000000 in a big-endian one.
std::optional<std::uint64_t> header_word(PayloadReader& reader, BinaryEncoding const& encoding,
                                         std::vector<char>& scratch) {
    std::size_t const size = encoding.header64 ? 8 : 4;
    std::optional<std::string_view> const bytes = reader.take(size, scratch);
    if (!bytes) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < size; ++k) {
        std::size_t const index = encoding.big_endian ? k : size - 1 - k;
        value = value << 8 | static_cast<unsigned char>((*bytes)[index]);
    }
    return value;
}

// Deflate cannot shrink data by more than about 1032 to 1: a header that
// claims more is lying, and is refused before anything is allocated.
constexpr std::uint64_t zlib_ratio_bound = 1032;
constexpr std::size_t chunk_bytes = std::size_t{1} << 16;

// Trusts no size in the header until it agrees with `expected`, the bytes the grid needs, and with
// what the payload can hold. Only then are the samples allocated and the blocks inflated one at a
// time into the decoder.
std::string decode_zlib(PayloadReader& reader, BinaryEncoding const& encoding, ArrayLayout const& layout,
                        std::uint64_t expected, ReadInterruption const& interruption, std::vector<Vector2>& samples) {
    std::vector<char> scratch;
    std::optional<std::uint64_t> const blocks = header_word(reader, encoding, scratch);
    std::optional<std::uint64_t> const block_size = header_word(reader, encoding, scratch);
    std::optional<std::uint64_t> const last_size = header_word(reader, encoding, scratch);
    if (!blocks || !block_size || !last_size) return "the compression header is cut short";
    if (*blocks == 0 || *block_size == 0 || *last_size > *block_size)
        return "the compression header is inconsistent (" + std::to_string(*blocks) + " blocks of " +
               std::to_string(*block_size) + " bytes, the last " + std::to_string(*last_size) + ")";
    // Each block needs a size word in the payload, so this limits the vector below by the length
    // of the input, not by the claimed count.
    if (*blocks > reader.bound() / (encoding.header64 ? 8 : 4)) return "the compression header is cut short";
    std::vector<std::uint64_t> compressed(static_cast<std::size_t>(*blocks));
    std::uint64_t compressed_total = 0;
    for (std::uint64_t& size : compressed) {
        std::optional<std::uint64_t> const word = header_word(reader, encoding, scratch);
        if (!word) return "the compression header is cut short";
        size = *word;
        if (__builtin_add_overflow(compressed_total, size, &compressed_total)) return "the compressed sizes overflow";
    }
    // The blocks begin a new base64 run, so no byte of the header's last group may leak into them.
    reader.end_run();
    // A 100 by 100 grid of three Float32 needs 120000 bytes: with blocks of 32768 that is 3 full
    // ones, 98304 bytes, and a last one of 21696.
    std::uint64_t const last = *last_size == 0 ? *block_size : *last_size;
    std::uint64_t total = 0;
    if (__builtin_mul_overflow(*blocks - 1, *block_size, &total) || __builtin_add_overflow(total, last, &total) ||
        total != expected)
        return "the compression header gives " + std::to_string(*blocks) + " blocks of " + std::to_string(*block_size) +
               " bytes (the last " + std::to_string(last) + "), but the extent and type need " +
               std::to_string(expected) + " bytes";
    if (compressed_total > reader.bound()) return "the compressed blocks run past the end of the data";
    // With 120000 bytes expected the quotient is 116, so fewer than 116 compressed bytes are
    // refused. Dividing, unlike multiplying the compressed total, cannot overflow.
    if (expected / zlib_ratio_bound > compressed_total)
        return "the compression header claims " + std::to_string(expected) + " bytes from " +
               std::to_string(compressed_total) + " compressed ones, more than zlib can give";

    samples = sample_storage(layout.tuples);
    TupleDecoder decoder(layout.type, layout.components, encoding.big_endian, samples, layout.tuples);
    // One block may claim any size beyond its data (only its last size is
    // used): no block needs more than the array.
    std::vector<char> block(static_cast<std::size_t>(std::min(*block_size, expected)));
    for (std::size_t k = 0; k < compressed.size(); ++k) {
        if (interruption.asked()) return interrupted_error;
        std::optional<std::string_view> const source = reader.take(static_cast<std::size_t>(compressed[k]), scratch);
        if (!source) return "block " + std::to_string(k) + " is cut short";
        // On entry this is the room uncompress may fill, on return what it wrote. It never exceeds
        // the buffer: with several blocks the block size is at most the matched total, and `last`
        // is at most that total.
        uLongf size = static_cast<uLongf>(k + 1 == compressed.size() ? last : *block_size);
        uLongf const wanted = size;
        int const status =
            uncompress(reinterpret_cast<Bytef*>(block.data()), &size, reinterpret_cast<Bytef const*>(source->data()),
                       static_cast<uLong>(source->size()));
        // A stream that is too long fails for lack of room, while one that is too short can return
        // Z_OK, so the size has to be compared as well.
        if (status != Z_OK || size != wanted)
            return "block " + std::to_string(k) + " does not decompress to its " + std::to_string(wanted) + " bytes" +
                   (status != Z_OK ? std::string(" (zlib: ") + zError(status) + ")" : std::string());
        // Blocks need not end on a tuple; the decoder keeps the split one until the next block.
        decoder.feed(block.data(), size);
    }
    return decoder.complete() ? std::string() : "the blocks hold fewer tuples than the extent needs";
}

}  // namespace

std::string decode_binary_array(std::string_view payload, BinaryEncoding const& encoding, ArrayLayout const& layout,
                                ReadInterruption const& interruption, std::vector<Vector2>& samples) {
    // Everything later is measured against this product, so it is checked for overflow before any
    // use.
    std::uint64_t expected = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(layout.tuples),
                               static_cast<std::uint64_t>(layout.components) * value_size(layout.type), &expected))
        return "its size overflows";
    PayloadReader reader(payload, encoding.base64);
    if (encoding.zlib) return decode_zlib(reader, encoding, layout, expected, interruption, samples);

    std::vector<char> scratch;
    std::optional<std::uint64_t> const declared = header_word(reader, encoding, scratch);
    char const* const or_not_base64 = encoding.base64 ? " (or holds a character that is not base64)" : "";
    if (!declared) return std::string("the data is cut short before its header ends") + or_not_base64;
    if (*declared != expected)
        return "its header gives " + std::to_string(*declared) + " bytes, but the extent and type need " +
               std::to_string(expected);
    // Comes before the allocation, so a short file with a large extent costs no memory.
    if (expected > reader.bound())
        return "the data is cut short: it needs " + std::to_string(expected) + " bytes, and at most " +
               std::to_string(reader.bound()) + " follow";
    samples = sample_storage(layout.tuples);
    TupleDecoder decoder(layout.type, layout.components, encoding.big_endian, samples, layout.tuples);
    // Base64 is decoded in chunks to keep scratch small. A chunk of 65536 bytes holds 5461 tuples
    // of 12 bytes and 4 bytes of the next, which the decoder carries over.
    for (std::uint64_t left = expected; left > 0;) {
        std::size_t const n = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_bytes));
        std::optional<std::string_view> const bytes = reader.take(n, scratch);
        if (!bytes)
            return "the data is cut short after " + std::to_string(expected - left) + " of its " +
                   std::to_string(expected) + " bytes" + or_not_base64;
        decoder.feed(bytes->data(), bytes->size());
        left -= n;
    }
    return decoder.complete() ? std::string() : "the data holds fewer tuples than the extent needs";
}

// Takes the interruption by value because after_value counts down in it. Components must not be 0,
// since the size test divides by them.
std::string decode_ascii_array(std::string_view text, ArrayLayout const& layout, ReadInterruption interruption,
                               std::vector<Vector2>& samples) {
    std::size_t const k = static_cast<std::size_t>(layout.components);
    // Every value takes at least one character and a separator.
    if (layout.tuples > (text.size() + 1) / 2 / k)
        return "it holds fewer values than the " + std::to_string(layout.tuples) + " tuples its extent needs";
    // Sized up front and written by index, unlike the binary paths, where the decoder appends.
    samples.resize(layout.tuples);
    std::size_t pos = 0;
    auto next = [&]() {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        std::size_t const start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        return text.substr(start, pos - start);
    };
    for (std::size_t t = 0; t < layout.tuples; ++t) {
        if (interruption.after_value()) return interrupted_error;
        double c[2] = {0.0, 0.0};
        for (std::size_t m = 0; m < k; ++m) {
            std::string_view const word = next();
            if (word.empty())
                return "it ends after " + std::to_string(t) + " of the " + std::to_string(layout.tuples) +
                       " tuples its extent needs";
            std::optional<double> const value = parse_number(word);
            if (!value)
                return "tuple " + std::to_string(t) + ": \"" + std::string(word.substr(0, 40)) + "\" is not a number";
            // A third component must still be a number, though its value is dropped. Rounding
            // makes 0.1 in a Float32 array the nearest float, as a binary file would hold it.
            if (m < 2) c[m] = round_to_type(layout.type, *value);
        }
        samples[t] = {c[0], c[1]};
    }
    // Surplus values mean the extent and the data disagree, so they are refused, not ignored.
    if (!next().empty())
        return "it holds more values than the " + std::to_string(layout.tuples) + " tuples its extent needs";
    return {};
}

}  // namespace corvane::formats::detail
