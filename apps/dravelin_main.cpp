// DRAVELIN: lists the names stored in the product's catalog files.
#include "console/input.h"
#include "lister/lister_main.h"
#include "platform/clib/con_io.h"
#include "platform/linux/real_platform.h"

int main(int argc, char** argv) {
    start_real_platform(false, &motion_axes);
    con_exit(lister_main(argc, argv));
}
