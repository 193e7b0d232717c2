/*
 * A state machine that takes one byte at a time: decoder_feed passes each to decode_byte, which
 * acts by the state kept in KeyDecoder, so a sequence may be split between two feeds. Plain bytes
 * go through ground_byte; after an Esc, escape_byte opens a sequence, add_parameter collects its
 * bytes and a finish function turns them into keys or a mouse report. A control byte that breaks
 * into a sequence is read as new input by ground_byte. Results wait in two ring queues until the
 * pop functions take them.
 */
#include "platform/core/key_decoder.h"

#include "common/keys.h"

namespace term {

namespace {

enum State {
    GROUND = 0,
    ESCAPE,       // ESC seen
    CSI,          // ESC [ and its parameters
    SS3,          // ESC O and its parameters
    LINUX_F,      // ESC [ [ : the Linux console's F1-F5
    LEGACY_MOUSE  // ESC [ M and three raw bytes
};

constexpr uint8_t ESC = 0x1B;

// The free slot lies key_count places after the head, wrapped: with head 510 and 3 keys waiting,
// the next goes to slot 1.
void push_key(KeyDecoder* d, int key) {
    if (d->key_count == DECODER_KEY_QUEUE) return;  // the caller keeps room
    d->keys[(d->key_head + d->key_count) % DECODER_KEY_QUEUE] = static_cast<uint8_t>(key);
    ++d->key_count;
}

// Takes two slots, and the reader must pop both: Up comes out as 0, then 72.
void push_extended(KeyDecoder* d, int scan_code) {
    push_key(d, 0);
    push_key(d, scan_code);
}

void push_mouse(KeyDecoder* d, const MouseReport& report) {
    if (d->mouse_count == DECODER_MOUSE_QUEUE) return;  // motion only; drained per feed
    d->mice[(d->mouse_head + d->mouse_count) % DECODER_MOUSE_QUEUE] = report;
    ++d->mouse_count;
}

// Splits the sequence's parameters "12;5" into numbers; an empty field is
// 0. Returns the count, or -1 when a byte is not a digit or ';'.
int parse_numbers(const char* text, int length, int* numbers, int room) {
    int count = 0;
    long value = 0;
    bool any = false;
    // Runs one step past the text, where a made-up ';' closes the last field: "12;5" stores 12 and
    // 5 and returns 2.
    for (int i = 0; i <= length; ++i) {
        char c = i < length ? text[i] : ';';
        if (c >= '0' && c <= '9') {
            // Stops growing at six digits, so the value fits an int however long the run.
            if (value < 100000) value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            // Fields beyond room are counted but not stored, so the result can exceed room.
            if (count < room) numbers[count] = static_cast<int>(value);
            ++count;
            value = 0;
        } else {
            return -1;
        }
    }
    if (!any && length == 0) return 0;
    return count;
}

// The final bytes shared by CSI and SS3: arrows, Home, End, F1-F4.
int scan_of_letter(char final) {
    switch (final) {
        case 'A':
            return SCAN_UP;
        case 'B':
            return SCAN_DOWN;
        case 'C':
            return SCAN_RIGHT;
        case 'D':
            return SCAN_LEFT;
        case 'H':
            return SCAN_HOME;
        case 'F':
            return SCAN_END;
        case 'P':
            return SCAN_F1;
        case 'Q':
            return SCAN_F1 + 1;
        case 'R':
            return SCAN_F1 + 2;
        case 'S':
            return SCAN_F1 + 3;
        default:
            return 0;
    }
}

int scan_of_tilde(int number) {
    switch (number) {
        case 1:
        case 7:
            return SCAN_HOME;
        case 2:
            return SCAN_INSERT;
        case 3:
            return SCAN_DELETE;
        case 4:
        case 8:
            return SCAN_END;
        case 5:
            return SCAN_PGUP;
        case 6:
            return SCAN_PGDN;
        default:
            break;
    }
    // 16 is a gap in the numbering: 15 gives F5 (63), 17 gives F6 (64) and 21 gives F10 (68).
    if (number >= 11 && number <= 15) return SCAN_F1 + (number - 11);
    if (number >= 17 && number <= 21) return SCAN_F1 + 5 + (number - 17);
    return 0;
}

// SGR mouse report codes of the vertical wheel (modifier bits 4, 8, 16
// aside): 64 a notch up, 65 a notch down.
constexpr int WHEEL_MODIFIERS = 4 | 8 | 16;
constexpr int WHEEL_UP = 64;
constexpr int WHEEL_DOWN = 65;

void finish_mouse(KeyDecoder* d, char final) {
    if (final != 'M' && final != 'm') return;
    int numbers[3];
    // Skips the '<' in front; exactly three fields make a report.
    if (parse_numbers(d->sequence + 1, d->length - 1, numbers, 3) != 3) return;
    // A notch up with modifier bit 4 arrives as 68 and still compares as 64. The report pushed
    // below keeps the code with its modifiers.
    int code = numbers[0] & ~WHEEL_MODIFIERS;
    if (d->wheel_keys && (code == WHEEL_UP || code == WHEEL_DOWN)) {
        // A wheel release gives no key, and no report either.
        if (final == 'M') push_extended(d, code == WHEEL_UP ? SCAN_UP : SCAN_DOWN);
        return;
    }
    push_mouse(d, MouseReport{numbers[0], numbers[1], numbers[2], final == 'm'});
}

void finish_csi(KeyDecoder* d, char final) {
    // A sequence cut short by the buffer could be misread, so it is dropped whole.
    if (d->overflow) return;
    if (d->length > 0 && d->sequence[0] == '<') {
        finish_mouse(d, final);
        return;
    }
    int numbers[4] = {};
    int count = parse_numbers(d->sequence, d->length, numbers, 4);
    if (count < 0) return;  // private or intermediate bytes: not a key
    int scan = 0;
    if (final == '~') {
        // Just the first number picks the key. Later ones, such as the 5 in "3;5", are ignored, so
        // a modified Delete is a plain Delete.
        if (count >= 1) scan = scan_of_tilde(numbers[0]);
    } else {
        scan = scan_of_letter(final);
    }
    if (scan != 0) push_extended(d, scan);
}

void finish_ss3(KeyDecoder* d, char final) {
    if (d->overflow) return;
    int scan = scan_of_letter(final);
    if (scan != 0) {
        push_extended(d, scan);
        return;
    }
    // The keypad in application mode.
    if (final == 'M') {
        push_key(d, 13);
    } else if (final >= 'p' && final <= 'y') {
        // 'p' to 'y' are the digits in order: 'r' gives '2'.
        push_key(d, '0' + (final - 'p'));
    } else if (final >= 'j' && final <= 'o') {
        static const char keypad[] = "*+,-./";
        push_key(d, keypad[final - 'j']);
    }
}

// Declared early because it and high_or_continued_byte call each other.
void ground_byte(KeyDecoder* d, uint8_t byte);

// A UTF-8 character in progress, or a byte 0x80-0xFF.
void high_or_continued_byte(KeyDecoder* d, uint8_t byte) {
    // Read before utf8_step, which changes the state. Only a byte that interrupted a character is
    // tried again below; 0x80-0xBF cannot begin one and is dropped.
    bool continuing = d->utf8_state.needed > 0;
    uint32_t code_point = 0;
    int step = cp437::utf8_step(&d->utf8_state, byte, &code_point);
    if (step == cp437::UTF8_DONE) {
        int key = cp437::from_unicode(code_point);
        // A character without a code page 437 byte gives no key.
        if (key >= 0) push_key(d, key);
    } else if (step == cp437::UTF8_INVALID && continuing && (byte < 0x80 || byte >= 0xC0)) {
        ground_byte(d, byte);  // the broken character is dropped; the byte starts anew
    }
}

void ground_byte(KeyDecoder* d, uint8_t byte) {
    bool after_cr = d->after_cr;
    // Cleared by each byte handled here, so only an LF directly after the CR is swallowed: CR LF
    // is one Enter, CR LF LF two.
    d->after_cr = false;
    // Comes before the switch, since a character in progress must see even an ASCII byte to learn
    // that it was broken off.
    if (d->utf8 && (d->utf8_state.needed > 0 || byte >= 0x80)) {
        high_or_continued_byte(d, byte);
        return;
    }
    switch (byte) {
        case ESC:
            d->state = ESCAPE;
            return;
        case '\r':
            push_key(d, 13);
            d->after_cr = true;
            return;
        case '\n':
            if (!after_cr) push_key(d, 13);
            return;
        case 0x7F:
        case 0x08:
            push_key(d, 8);
            return;
        case 0x00:
            if (d->keep_nul) push_key(d, 0);
            return;
        default:
            push_key(d, byte);
    }
}

void start_sequence(KeyDecoder* d, int state) {
    d->state = state;
    d->length = 0;
    d->overflow = false;
}

// After an overflow the bytes are still consumed up to the final one, so the tail of a long
// sequence is not typed as text.
void add_parameter(KeyDecoder* d, uint8_t byte) {
    if (d->length < DECODER_SEQUENCE_SIZE)
        d->sequence[d->length++] = static_cast<char>(byte);
    else
        d->overflow = true;
}

// The byte after an Esc.
void escape_byte(KeyDecoder* d, uint8_t byte) {
    // '[' and 'O' are tested before the Alt keys, so Alt with a capital O starts a sequence; a
    // small 'o' is still Alt+O.
    if (byte == '[') {
        start_sequence(d, CSI);
    } else if (byte == 'O') {
        start_sequence(d, SS3);
    } else if (byte == ESC) {
        // The state stays ESCAPE, so Esc Esc [ A gives Esc and then Up.
        push_key(d, 27);  // the first of two Escs; the second waits
    } else if (d->alt_keys && byte >= 0x20 && byte < 0x7F) {
        int scan = alt_scan_code(byte);
        if (scan != 0) push_extended(d, scan);  // else neither Esc nor the byte
        d->state = GROUND;
    } else {
        push_key(d, 27);
        d->state = GROUND;
        ground_byte(d, byte);
    }
}

void decode_byte(KeyDecoder* d, uint8_t byte) {
    switch (d->state) {
        case GROUND:
            ground_byte(d, byte);
            return;
        case ESCAPE:
            escape_byte(d, byte);
            return;
        case CSI:
            // Only directly after Esc [ do '[' and 'M' have these meanings. Later an 'M' is a
            // final byte, as in an SGR mouse report.
            if (d->length == 0 && byte == '[') {
                d->state = LINUX_F;
            } else if (d->length == 0 && byte == 'M') {
                d->state = LEGACY_MOUSE;
                d->skip = 3;
            } else if (byte >= 0x20 && byte <= 0x3F) {
                add_parameter(d, byte);
            } else if (byte >= 0x40 && byte <= 0x7E) {
                d->state = GROUND;
                finish_csi(d, static_cast<char>(byte));
            } else {
                // Set before ground_byte runs, because an Esc there moves the state on to ESCAPE,
                // which must not be overwritten.
                d->state = GROUND;  // a broken sequence is dropped
                ground_byte(d, byte);
            }
            return;
        case SS3:
            if (byte >= 0x20 && byte <= 0x3F) {
                add_parameter(d, byte);
            } else if (byte >= 0x40 && byte <= 0x7E) {
                d->state = GROUND;
                finish_ss3(d, static_cast<char>(byte));
            } else {
                d->state = GROUND;
                ground_byte(d, byte);
            }
            return;
        case LINUX_F:
            d->state = GROUND;
            if (byte >= 'A' && byte <= 'E') {
                push_extended(d, SCAN_F1 + (byte - 'A'));
            } else if (byte < 0x20 || byte > 0x7E) {
                // Any other printable byte is swallowed with its sequence.
                ground_byte(d, byte);
            }
            return;
        case LEGACY_MOUSE:
            // The three bytes are counted and not looked at, since they may have any value, even
            // that of Esc.
            if (--d->skip == 0) d->state = GROUND;
            return;
        default:
            d->state = GROUND;
    }
}

}  // namespace

int alt_scan_code(uint8_t byte) {
    // The letters in the order of their scan codes, row by row of the keyboard.
    static const char top_row[] = "qwertyuiop";
    static const char home_row[] = "asdfghjkl";
    static const char bottom_row[] = "zxcvbnm";
    static const char number_row[] = "1234567890-=";
    // 'D' becomes 'd', third in home_row, and gives 30 + 2 = 32.
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
    if (byte == 0) return 0;
    struct Row {
        const char* keys;
        int first_scan;
    };
    const Row rows[] = {{top_row, SCAN_ALT_Q},
                        {home_row, SCAN_ALT_A},
                        {bottom_row, SCAN_ALT_Z},
                        {number_row, SCAN_ALT_1}};
    for (const Row& row : rows)
        for (int i = 0; row.keys[i] != '\0'; ++i)
            if (static_cast<uint8_t>(row.keys[i]) == byte) return row.first_scan + i;
    return 0;
}

// Starts from a blank decoder: waiting keys, reports and half-read sequences are gone, and
// wheel_keys is off until the caller sets it.
void decoder_init(KeyDecoder* decoder, bool utf8, bool keep_nul, bool alt_keys) {
    *decoder = KeyDecoder{};
    decoder->utf8 = utf8;
    decoder->keep_nul = keep_nul;
    decoder->alt_keys = alt_keys;
}

void decoder_feed(KeyDecoder* decoder, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) decode_byte(decoder, bytes[i]);
}

// An unfinished UTF-8 character leaves the state at GROUND and so does not count as pending.
bool decoder_pending(const KeyDecoder* decoder) { return decoder->state != GROUND; }

void decoder_flush(KeyDecoder* decoder) {
    switch (decoder->state) {
        case ESCAPE:
            push_key(decoder, KEY_ESC);
            break;
        case CSI:
        case SS3:
            // With parameters already read, as in Esc [ 1, nothing is pushed.
            if (decoder->length == 0) {
                push_key(decoder, KEY_ESC);
                push_key(decoder, decoder->state == CSI ? '[' : 'O');
            }
            break;
        default:
            break;
    }
    decoder->state = GROUND;
}

int decoder_key_room(const KeyDecoder* decoder) { return DECODER_KEY_QUEUE - decoder->key_count; }

// Oldest first, one byte a call, so an extended key takes two calls. When the queue is empty, *key
// is left as it was.
bool decoder_pop_key(KeyDecoder* decoder, int* key) {
    if (decoder->key_count == 0) return false;
    *key = decoder->keys[decoder->key_head];
    decoder->key_head = (decoder->key_head + 1) % DECODER_KEY_QUEUE;
    --decoder->key_count;
    return true;
}

bool decoder_pop_mouse(KeyDecoder* decoder, MouseReport* report) {
    if (decoder->mouse_count == 0) return false;
    *report = decoder->mice[decoder->mouse_head];
    decoder->mouse_head = (decoder->mouse_head + 1) % DECODER_MOUSE_QUEUE;
    --decoder->mouse_count;
    return true;
}

}  // namespace term
