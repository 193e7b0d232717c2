#include "tests/support/sample_distribution.h"

#include <filesystem>
#include <system_error>

#include "datafile/tagged_format.h"
#include "tests/support/host_files.h"
#include "tests/support/tagged_writer.h"

namespace fs = std::filesystem;

namespace sample {

namespace {

// One catalog file: its short and long names, as the product stores them.
struct CatalogFile {
    const char* name;
    const char* short_name;
    const char* long_name;
};

class DiskWriter {
  public:
    explicit DiskWriter(std::string* error) : error_(error) {}

    bool ok() const { return error_->empty(); }

    void directory(const fs::path& path) {
        if (!make_host_dir(path.string())) fail("cannot make " + path.string());
    }

    void bytes(const fs::path& path, const std::string& content) {
        if (!ok()) return;
        if (!write_file(path.string(), content)) fail("cannot write " + path.string());
    }

    // A DOS text file: every line ends in CR LF.
    void text(const fs::path& path, const std::vector<std::string>& lines) {
        std::string content;
        for (const std::string& line : lines) content += line + "\r\n";
        bytes(path, content);
    }

    void catalog(const fs::path& directory, const CatalogFile& file) {
        tagged::Writer writer;
        writer.record(-5, std::string(12, '\0'), 1, 0)
            .name_data(file.short_name, file.long_name)
            .record(-7, "product data");
        bytes(directory / file.name, writer.bytes());
    }

    // A parameter file that carries the product kind and its names.
    void parameter_file(const fs::path& path, uint16_t kind, const char* short_name,
                        const char* long_name) {
        tagged::Writer writer;
        writer.record(-3, std::string(8, '\0'))
            .product_kind(TAG_KIND_PRIMARY, 2, 1, 48, kind, tagged::kind_check(kind))
            .name_data(short_name, long_name);
        bytes(path, writer.bytes());
    }

  private:
    void fail(const std::string& message) {
        if (ok()) *error_ = message;
    }
    std::string* error_;
};

const char* kind_word(uint16_t kind) {
    switch (kind) {
        case 8:
            return "frame";
        case 16:
            return "euro";
        default:
            return "both";
    }
}

void write_batch_program(DiskWriter& out, const fs::path& disk, Edition edition,
                         const char* object) {
    out.text(disk / edition_batch_program(edition),
             {"@ECHO OFF", std::string("ECHO Adding ") + object + " to the 3-D object library...",
              "IF NOT EXIST LIBRARY\\3DOBJECT\\NUL MD LIBRARY\\3DOBJECT",
              std::string("COPY 3DOBJECT\\") + object + " LIBRARY\\3DOBJECT"});
}

// Disk 1: the disk list, the key file, the program and the parameter sets.
void write_first_disk(DiskWriter& out, const fs::path& disk, const Distribution& distribution) {
    bool design = distribution.edition == Edition::DESIGN;
    std::vector<std::string> list = {edition_key_file(distribution.edition), "LTD2.OVL",
                                     "GRAIN1.BIT", "C2IR.VEC"};
    if (!design) list.push_back("PANEL.EXE");
    out.text(disk / "DISKLIST", list);
    out.parameter_file(disk / edition_key_file(distribution.edition), distribution.kind,
                       design ? "DESIGN" : "ALL", "Quorvel parameters");
    out.text(disk / "LT.EXE", {"Quorvel main program"});
    out.text(disk / "LTD1.OVL", {"Quorvel overlay 1"});
    out.text(disk / "README.TXT", {"Quorvel sample distribution, disk 1"});
    if (distribution.kind & 8) out.text(disk / "FRAME.)))", {"frame marker"});
    if (distribution.kind & 16) out.text(disk / "EURO.)))", {"euro marker"});

    uint16_t system_value = distribution.kind == 16 ? 1 : 0;
    if (design) {
        fs::path parms = disk / "PARMS";
        out.text(parms / "LT.DAT", {"design parameters"});
        out.bytes(parms / "LSYSTEM.DAT", tagged::lsystem_file(BLOCK_TWO_BYTE, system_value));
        out.catalog(parms, {"PSSTD.DAT", "STD", "Standard design parameters"});
        return;
    }
    const char* units[] = {"INCH", "METRIC"};
    for (const char* unit : units) {
        fs::path parms = disk / "PARMS" / unit;
        out.text(parms / "LT.DAT", {std::string(unit) + " parameters"});
        out.bytes(parms / "LSYSTEM.DAT", tagged::lsystem_file(BLOCK_TWO_BYTE, system_value));
        out.catalog(parms, {"PMATRIAL.DAT", "MATRIAL", "Materials"});
        out.catalog(parms, {"PDSHAKER.DAT", "SHAKER", "Shaker door style"});
        out.catalog(parms, {"PCBASE.DAT", "BASE", "Base cabinet parameters"});
        out.catalog(parms, {"PSSTD.DAT", "STD", "Standard parameters"});
        out.catalog(parms, {"PLGALLEY.DAT", "GALLEY", "Galley kitchen layout"});
        out.catalog(parms, {"PIBIRCH.DAT", "BIRCH", "Birch interior"});
        out.catalog(parms, {"PEOAK.DAT", "OAK", "Red oak exterior"});
    }
}

// Disk 2: a plain disk of catalogs.
void write_plain_disk(DiskWriter& out, const fs::path& disk) {
    out.text(disk / "LTD2.OVL", {"Quorvel overlay 2"});
    out.catalog(disk, {"CROWN.MGR", "CROWN", "Crown moldings"});
    out.catalog(disk, {"OAKPLANK.FGR", "OAKPLANK", "Oak plank floors"});
    out.catalog(disk, {"DBLHUNG.WGR", "DBLHUNG", "Double hung windows"});
    out.catalog(disk, {"FRENCH.DGR", "FRENCH", "French entry doors"});
}

// Disk 3: graphics in inches and metric, their libraries, 3-D objects.
void write_graphics_disk(DiskWriter& out, const fs::path& disk, const Distribution& distribution) {
    bool design = distribution.edition == Edition::DESIGN;
    out.text(disk / "GRAIN1.BIT", {"wood grain bitmaps"});
    write_batch_program(out, disk, distribution.edition, "CHAIR.APL");
    const char* units[] = {"INCH", "METRIC"};
    for (const char* unit : units) {
        fs::path graphics = disk / unit;
        out.text(graphics / "DOORS.PGR", {std::string(unit) + " door graphics"});
        out.text(graphics / "PULLS.PGR", {std::string(unit) + " pull graphics"});
        out.text(graphics / "GRAPHICS.CFG", {std::string(unit) + " graphics set-up"});
        fs::path library = graphics / "LIBRARY";
        out.text(library / "CATALOG.LIB", {std::string(unit) + " catalog"});
        if (design) out.catalog(library, {"MANUFACT.DAT", "MANUFACT", "Cabinet manufacturers"});
    }
    out.catalog(disk / "3DOBJECT", {"PULL1.AGH", "PULL1", "Bar pull"});
    out.catalog(disk / "3DOBJECT", {"CHAIR.APL", "CHAIR", "Kitchen chair"});
}

// Disk 4: more 3-D objects.
void write_objects_disk(DiskWriter& out, const fs::path& disk, const Distribution& distribution) {
    out.text(disk / "C2IR.VEC", {"object vectors"});
    write_batch_program(out, disk, distribution.edition, "TABLE.APL");
    out.catalog(disk / "3DOBJECT", {"KNOB2.AGH", "KNOB2", "Round knob"});
    out.catalog(disk / "3DOBJECT", {"TABLE.APL", "TABLE", "Breakfast table"});
}

// Disk 5 (not in the DESIGN set): the panel optimization program.
void write_panel_disk(DiskWriter& out, const fs::path& disk) {
    out.text(disk / "PANEL.EXE", {"panel optimization program"});
    out.text(disk / "PANEL.HLP", {"panel optimization help"});
}

}  // namespace

const char* edition_key_file(Edition edition) {
    switch (edition) {
        case Edition::DESIGN:
            return "DESIGN.PAR";
        case Edition::ALL:
            return "ALL.PAR";
        default:
            return "QVALL.PAR";
    }
}

const char* edition_batch_program(Edition edition) {
    switch (edition) {
        case Edition::DESIGN:
            return "INSTALL2.BAT";
        case Edition::ALL:
            return "INSTALL3.BAT";
        default:
            return "INSTALL1.BAT";
    }
}

std::string distribution_name(const Distribution& distribution) {
    switch (distribution.edition) {
        case Edition::DESIGN:
            return "design";
        case Edition::ALL:
            return std::string("all-") + kind_word(distribution.kind);
        default:
            return std::string("qv-") + kind_word(distribution.kind);
    }
}

std::vector<Distribution> every_distribution() {
    std::vector<Distribution> all = {{Edition::DESIGN, 24}};
    for (Edition edition : {Edition::ALL, Edition::QV})
        for (uint16_t kind : {uint16_t{8}, uint16_t{16}, uint16_t{24}})
            all.push_back({edition, kind});
    return all;
}

bool parse_distribution(const std::string& name, Distribution* distribution) {
    for (const Distribution& candidate : every_distribution()) {
        if (distribution_name(candidate) == name) {
            *distribution = candidate;
            return true;
        }
    }
    return false;
}

bool build_sample_distribution(const std::string& root, const Distribution& distribution,
                               DiskSet* disks, std::string* error) {
    error->clear();
    DiskWriter out(error);
    fs::path base(root);
    int disk_total = distribution.edition == Edition::DESIGN ? 4 : 5;
    disks->disks.clear();
    for (int i = 1; i <= disk_total; ++i) {
        fs::path disk = base / ("disk" + std::to_string(i));
        std::error_code code;
        fs::remove_all(disk, code);
        out.directory(disk);
        disks->disks.push_back(disk.string());
    }
    fs::path mouse = base / "mouse";
    std::error_code code;
    fs::remove_all(mouse, code);
    disks->mouse_disk = mouse.string();

    write_first_disk(out, disks->disks[0], distribution);
    write_plain_disk(out, disks->disks[1]);
    write_graphics_disk(out, disks->disks[2], distribution);
    write_objects_disk(out, disks->disks[3], distribution);
    if (disk_total == 5) write_panel_disk(out, disks->disks[4]);
    out.text(mouse / "MOUSE.COM", {"mouse driver"});
    return out.ok();
}

std::string changer_drive(const DiskSet& disks, bool with_mouse_disk) {
    std::string value;
    for (const std::string& disk : disks.disks) {
        if (!value.empty()) value += ':';
        value += disk;
    }
    if (with_mouse_disk) value += ':' + disks.mouse_disk;
    return value;
}

}  // namespace sample
