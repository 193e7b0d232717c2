// Fuzz target: the key decoder gives the same keys and mouse reports however
// the terminal's bytes are split into reads. The first byte tells how many
// of the next bytes are read sizes (each 1 to 256, used in turn); the rest
// is the input. For each decoder setting the input is fed once a byte at a
// time and once in reads of those sizes, the keys taken out after every
// read as the console does, and then flushed as after a quiet spell: both
// ways must give the same keys and the same reports, and every key and
// report must be well formed.
//
// SETTING_FIELDS lists the decoder's settings; every combination is run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/key_decoder.h"

namespace {

// Every setting of the decoder, a boolean field each; the target runs
// every combination of them. A setting added to KeyDecoder is added here
// (its field set directly, so that the target does not depend on the
// argument list of decoder_init).
bool term::KeyDecoder::*const SETTING_FIELDS[] = {
    &term::KeyDecoder::utf8,
    &term::KeyDecoder::keep_nul,
    &term::KeyDecoder::alt_keys,
    &term::KeyDecoder::wheel_keys,
};
constexpr unsigned SETTING_COUNT = sizeof SETTING_FIELDS / sizeof SETTING_FIELDS[0];

// Combination `bits` of the settings (bit k: field k on).
struct Setting {
    unsigned bits;
    bool on(bool term::KeyDecoder::*field) const {
        for (unsigned k = 0; k < SETTING_COUNT; ++k)
            if (SETTING_FIELDS[k] == field) return (bits >> k) & 1;
        return false;
    }
};

struct Decoded {
    std::vector<int> keys;
    std::vector<term::MouseReport> reports;
};

void take_out(term::KeyDecoder* decoder, Decoded* out) {
    int key = 0;
    while (term::decoder_pop_key(decoder, &key)) {
        if (key < 0 || key > 255) std::abort();
        out->keys.push_back(key);
    }
    term::MouseReport report;
    while (term::decoder_pop_mouse(decoder, &report)) {
        if (report.column < 0 || report.row < 0 || report.code < 0) std::abort();
        out->reports.push_back(report);
    }
}

// Feeds the input in reads of the sizes given in turn (a single size of 1:
// a byte at a time).
Decoded decode(const Setting& setting, const uint8_t* input, size_t size,
               const std::vector<size_t>& read_sizes) {
    term::KeyDecoder decoder{};  // as decoder_init leaves it, then the settings
    for (unsigned k = 0; k < SETTING_COUNT; ++k)
        decoder.*SETTING_FIELDS[k] = ((setting.bits >> k) & 1) != 0;
    Decoded out;
    size_t at = 0;
    for (size_t turn = 0; at < size; ++turn) {
        size_t piece = read_sizes[turn % read_sizes.size()];
        if (piece > size - at) piece = size - at;
        // The console never feeds more than the key queue has room for.
        if (static_cast<int>(piece) > term::decoder_key_room(&decoder) - term::DECODER_EXTRA_KEYS)
            std::abort();
        term::decoder_feed(&decoder, input + at, piece);
        at += piece;
        take_out(&decoder, &out);
    }
    term::decoder_flush(&decoder);
    take_out(&decoder, &out);
    if (term::decoder_pending(&decoder)) std::abort();
    return out;
}

bool same_reports(const std::vector<term::MouseReport>& a,
                  const std::vector<term::MouseReport>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].code != b[i].code || a[i].column != b[i].column || a[i].row != b[i].row ||
            a[i].release != b[i].release)
            return false;
    }
    return true;
}

// An extended key is 0 and its scan code: a key sequence never ends on a
// lone 0 unless NUL bytes are kept as keys.
void check_keys(const Setting& setting, const std::vector<int>& keys) {
    if (setting.on(&term::KeyDecoder::keep_nul)) return;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != 0) continue;
        if (i + 1 == keys.size()) std::abort();
        ++i;  // the scan code
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t size_count = data[0] % 16;
    if (size < 1 + size_count) return 0;
    std::vector<size_t> read_sizes;
    for (size_t i = 0; i < size_count; ++i) read_sizes.push_back(1 + data[1 + i]);
    if (read_sizes.empty()) read_sizes.push_back(256);
    const uint8_t* input = data + 1 + size_count;
    size_t input_size = size - 1 - size_count;

    for (unsigned bits = 0; bits < (1u << SETTING_COUNT); ++bits) {
        const Setting setting{bits};
        Decoded by_bytes = decode(setting, input, input_size, {1});
        Decoded by_reads = decode(setting, input, input_size, read_sizes);
        if (by_bytes.keys != by_reads.keys) std::abort();
        if (!same_reports(by_bytes.reports, by_reads.reports)) std::abort();
        check_keys(setting, by_bytes.keys);
        // No input byte gives more than one key and the flush's two.
        if (by_bytes.keys.size() > 2 * input_size + term::DECODER_EXTRA_KEYS) std::abort();
    }
    return 0;
}
