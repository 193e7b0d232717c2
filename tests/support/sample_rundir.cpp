#include "tests/support/sample_rundir.h"

#include <vector>

#include "datafile/tagged_format.h"
#include "tests/support/host_files.h"
#include "tests/support/tagged_writer.h"

namespace sample {

namespace {

using tagged::FieldBlocks;
using tagged::Writer;

// A few records in front of the names, as the product writes them.
Writer preamble() {
    Writer w;
    w.record(-3, std::string(12, '\x01'));
    w.product_kind(TAG_KIND_PRIMARY, 2, 1, 44, 24, tagged::kind_check(24));
    return w;
}

std::string with_header(const std::string& s, const std::string& l) {
    return preamble().name_data(s, l).bytes();
}

std::string bare(const std::string& s, const std::string& l) {
    return Writer().record(-7, "abc").name_data_bare(s, l).bytes();
}

std::string in_fields(const std::string& s, const std::string& l) {
    return preamble().long_form().long_tagged(-21000, "payload").field_names(s, l).bytes();
}

std::string in_group(const std::string& s, const std::string& l) {
    Writer inner;
    inner.record(-12, "xy").name_data(s, l);
    return Writer().group(inner).bytes();
}

std::string behind_long_record(const std::string& s, const std::string& l) {
    return Writer().long_record(std::string(300, 'z')).tag(-20500).name_data(s, l).bytes();
}

std::string no_data() { return preamble().record(-40, "nothing here").bytes(); }

struct SampleFile {
    const char* path;
    std::string bytes;
};

bool write_all(const std::string& dir, const std::vector<SampleFile>& files) {
    for (const SampleFile& file : files)
        if (!write_file(dir + "/" + file.path, file.bytes)) return false;
    return true;
}

std::vector<SampleFile> detail_files() {
    return {
        {"PMATRIAL.DAT", preamble().record(-60, "materials").bytes()},
        {"PDOAK.DAT", with_header("OAK", "Oak raised panel")},
        {"PDMAPLE.DAT", bare("MAPLE", "Maple shaker, five-piece door")},
        {"PDCHERRY.DAT", with_header("cherry", "Cherry cathedral arch")},
        {"PCBASE.DAT", in_fields("BASE", "Base cabinet parameters")},
        {"PCWALL.DAT", in_fields("WALL", "")},
        {"PSSTD.DAT", in_fields("STD", "Standard parameters")},
        {"PLKITCH.DAT", in_group("KITCH", "Kitchen layout, galley plan")},
        {"PLEMPTY.DAT", no_data()},
        {"PIBIRCH.DAT", behind_long_record("BIRCH", "Birch plywood interior")},
        {"PEWALNUT.DAT", in_fields("WALNUT", "American walnut veneer, clear satin")},
        {"PEASH.DAT", in_fields("HICKORY", "Hickory (file named for ash)")},
    };
}

std::vector<SampleFile> common_files() {
    return {
        {"CROWN.MGR", in_group("CROWN", "Crown molding, 3 inch")},
        {"BASEBD.MGR", in_fields("BASE", "Base board")},
        {"TILE.FGR", with_header("TILE", "Ceramic tile 12 x 12")},
        {"DOUBLE.WGR", bare("DOUBLE", "Double hung window")},
        {"CASE.WGR", in_fields("CASEMENT", "Casement window")},
        {"FRENCH.DGR", in_fields("FRENCH", "French door pair")},
        {"3DOBJECT/KNOB1.AGH", with_header("KNOB1", "Round brass knob")},
        {"3DOBJECT/PULL2.AGH", in_fields("PULL", "Bar pull, 4 inch")},
        {"3DOBJECT/STOOL.APL", with_header("STOOL", "Bar stool (not listed here)")},
        {"LIBRARY/3DOBJECT/TABLE.APL", with_header("TABLE", "Kitchen table")},
        {"LIBRARY/3DOBJECT/HANDLE.AGH", with_header("HANDLE", "Handle (not listed here)")},
        {"LIBRARY/REFRIGER/SIDE.APL", in_fields("SIDE", "Side-by-side refrigerator")},
        {"LIBRARY/FSRANGE/GAS30.APL", with_header("GAS30", "Gas range, 30 inch")},
        {"LIBRARY/DINRANGE/DROP.APL", bare("DROP", "Drop-in electric range")},
        {"LIBRARY/MICROHOO/OTR.APL", in_fields("OTR", "Over-the-range microwave")},
        {"LIBRARY/REFERBOX/BOX36.APL", in_group("BOX36", "Refrigerator box, 36 inch")},
        {"LIBRARY/WALLOVEN/DOUBLE.APL", in_fields("DBL", "Double wall oven")},
        {"LIBRARY/COOKTOP/FOUR.APL", with_header("FOUR", "Four burner cook top")},
        {"LIBRARY/HOOD/CHIMNEY.APL", in_fields("CHIMNEY", "Chimney hood")},
        {"LIBRARY/DISHWASH/DW24.APL", with_header("DW24", "Dishwasher, 24 inch")},
        {"LIBRARY/COMPACTO/TC15.APL", no_data()},
        {"LIBRARY/SINK/DOUBLE.APL", with_header("dbl", "Double bowl sink")},
        {"LIBRARY2/SINK/BAR.APL", bare("BAR", "Bar sink")},
        {"LIBRARY2/HOOD/ISLAND.APL", in_fields("ISLAND", "Island hood")},
    };
}

}  // namespace

bool build_sample_rundir(const std::string& dir, Edition edition) {
    if (!make_host_dir(dir)) return false;
    if (!write_all(dir, common_files())) return false;
    if (edition != Edition::Design && !write_all(dir, detail_files())) return false;
    if (edition != Edition::Detail &&
        !write_file(dir + "/LIBRARY/MANUFACT.DAT", preamble().record(-61, "makers").bytes()))
        return false;
    return true;
}

}  // namespace sample
