// The form in which text from files, disks and host names reaches a
// terminal in the programs' lines on standard error: every byte that a
// terminal could take for a control, or start one with, is written as an
// escape, so that a name can never move the cursor, retitle the window or
// start a sequence of its own.
#pragma once

#include <string>
#include <string_view>

namespace quoting {

// The text with the C0 controls and DEL written as octal escapes ("\033",
// "\000", "\177") and, where the terminal reads UTF-8, every byte of an
// invalid sequence and both bytes of the C1 controls U+0080..U+009F written
// as hexadecimal ones ("\xc2\x9b"); where it does not, the bytes
// 0x80..0x9F ("\x9b", CSI on an 8-bit terminal). Everything else, the
// backslashes of DOS paths among it, stays as it is.
std::string quote_for_terminal(std::string_view text, bool utf8);

}  // namespace quoting
