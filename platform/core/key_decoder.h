// Turns the bytes a terminal (or a pipe) sends into the console's key bytes
// and the terminal's mouse reports. No I/O: bytes in, events out.
//
// Keys come out as the DOS keyboard gives them: an ordinary character as
// its code page 437 byte, an extended key as 0 followed by its scan code.
// A lone Esc cannot be told from the start of a sequence by the bytes alone:
// the caller waits a little for the next byte while decoder_pending() is
// true and then calls decoder_flush().
//
// On a terminal the Alt key comes as Esc in front of the key's byte. With
// alt_keys on, Esc followed by a letter, a digit, '-' or '=' is that key
// with Alt (0 and the PC's Alt scan code; an upper-case letter gives the
// code of its lower-case letter); Esc followed by another printable ASCII
// byte (punctuation, a blank) is no key at all. Esc followed by a control
// byte stays Esc and that byte, and Esc [ and Esc O start sequences.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/cp437.h"

namespace term {

// Scan codes of the extended keys.
enum ScanCode : uint8_t {
    SCAN_F1 = 59,
    SCAN_F10 = 68,
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_PGUP = 73,
    SCAN_LEFT = 75,
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_PGDN = 81,
    SCAN_INSERT = 82,
    SCAN_DELETE = 83,
    SCAN_ALT_Q = 16,   // Alt+Q W E R T Y U I O P: 16-25
    SCAN_ALT_A = 30,   // Alt+A S D F G H J K L: 30-38
    SCAN_ALT_Z = 44,   // Alt+Z X C V B N M: 44-50
    SCAN_ALT_1 = 120,  // Alt+1 ... 9, 0, -, =: 120-131
};

// The Alt scan code of a key's ASCII byte, 0 when the key has none.
int alt_scan_code(uint8_t byte);

// One SGR mouse report, ESC [ < code ; column ; row M (press or motion) or
// m (release), as the terminal sends it (column and row from 1).
struct MouseReport {
    int code;
    int column;
    int row;
    bool release;
};

constexpr int DECODER_KEY_QUEUE = 512;
constexpr int DECODER_MOUSE_QUEUE = 64;
constexpr int DECODER_SEQUENCE_SIZE = 32;

// The most keys one call of decoder_feed can add beyond the count of bytes
// fed (an Esc flushed in front of them).
constexpr int DECODER_EXTRA_KEYS = 2;

struct KeyDecoder {
    // Settings: decode UTF-8 characters (else bytes 0x80-0xFF are keys as
    // they are); keep NUL bytes as keys (else they are dropped); Esc in
    // front of a printable byte is the Alt key (else Esc and the byte are
    // two keys, as a pipe gives them); a wheel notch (SGR codes 64 and 65)
    // is an Up or Down key (else it is a mouse report like any other). The
    // last one may change between feeds.
    bool utf8 = false;
    bool keep_nul = false;
    bool alt_keys = false;
    bool wheel_keys = false;

    int state = 0;
    char sequence[DECODER_SEQUENCE_SIZE] = {};  // parameter bytes of a sequence
    int length = 0;
    bool overflow = false;
    int skip = 0;           // raw bytes of a legacy mouse report still to skip
    bool after_cr = false;  // the last byte was CR: a following LF is part of it
    cp437::Utf8Decoder utf8_state;

    uint8_t keys[DECODER_KEY_QUEUE] = {};
    int key_head = 0;
    int key_count = 0;
    MouseReport mice[DECODER_MOUSE_QUEUE] = {};
    int mouse_head = 0;
    int mouse_count = 0;
};

void decoder_init(KeyDecoder* decoder, bool utf8, bool keep_nul, bool alt_keys);
void decoder_feed(KeyDecoder* decoder, const uint8_t* bytes, size_t count);
// An incomplete escape sequence waits for more bytes.
bool decoder_pending(const KeyDecoder* decoder);
// No more bytes came: a waiting Esc is a lone Esc (Esc [ and Esc O are Esc
// and the character); a longer incomplete sequence is dropped.
void decoder_flush(KeyDecoder* decoder);
// Room left in the key queue; feed at most room - DECODER_EXTRA_KEYS bytes.
int decoder_key_room(const KeyDecoder* decoder);
bool decoder_pop_key(KeyDecoder* decoder, int* key);
bool decoder_pop_mouse(KeyDecoder* decoder, MouseReport* report);

}  // namespace term
