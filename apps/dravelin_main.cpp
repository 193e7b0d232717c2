// DRAVELIN: lists the names stored in the product's catalog files.
#include "lister/lister_main.h"
#include "platform/clib/con_io.h"
#include "platform/linux/real_platform.h"

int main(int argc, char** argv) {
    start_real_platform(false);
    con_exit(lister_main(argc, argv));
}
