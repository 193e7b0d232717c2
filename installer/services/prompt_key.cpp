#include "installer/services/prompt_key.h"

#include "common/text.h"
#include "platform/clib/con_io.h"

int read_prompt_key(bool fold) {
    int key = con_getch();
    if (key == 0) {
        con_getch();  // the scan code of an extended key
        return 0;
    }
    return fold ? text::ascii_upper(key) : key;
}
