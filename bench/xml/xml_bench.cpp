// Profile load (file to model) and save (model to file) with the program's own code, side by side with
// tinyxml2 and pugixml doing the same work on the same profiles:
//
//     build/bin/xml_bench [runs]      (default 41)
//
// Three profiles: the one the program writes for a 108-key keyboard whose every key slot holds a three-item
// list and whose predefined lists hold 200 items each (232 KB), and the factory profiles of device types 1
// and 11. In every round the program and its peers run one after the other, their order alternating; the
// figures are medians.
//
// Save: the model to a file. The peer is tinyxml2's direct writer (XMLPrinter, no document tree) writing
// the same elements and attributes from the model: the same declaration, each element on a line of its own
// with CR LF line ends, to memory and then to the file. Its file is checked equal, byte for byte, to the
// program's. Beside it, tinyxml2 and pugixml building a whole tree and then printing it (pugixml writes
// "<x />", leaves '>' unescaped and ends lines with LF: nearly the same bytes).
//
// Load: the file the program wrote to a model. Every peer parses the file, reads every attribute and builds
// exactly the model the program builds (lists with their items and nested lists, colours, modes, hardware
// codes, with the same bounds), converting texts from UTF-8 with a routine of its own; each result is
// checked equal to the program's.
#include "CKeyboardModel.h"

#include <windows.h>

#include <pugixml.hpp>
#include <tinyxml2.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void must(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "xml_bench: %s failed\n", what);
        std::exit(1);
    }
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The peers' own text conversions, one pass each.
void append_utf8(std::string& out, const CString& s)
{
    const WCHAR* p = s.GetString();
    const int n = s.GetLength();
    for (int i = 0; i < n; ++i) {
        uint32_t c = p[i];
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (p[++i] - 0xDC00);
        if (c < 0x800) {
            out.push_back(char(0xC0 | c >> 6));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | c >> 12));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            out.push_back(char(0xF0 | c >> 18));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

CString from_utf8(const char* s)
{
    const size_t bytes = std::strlen(s);
    CString out;
    if (!bytes) return out;
    WCHAR* w = out.GetBufferSetLength(int(bytes));
    int n = 0;
    for (size_t i = 0; i < bytes;) {
        const uint8_t b = uint8_t(s[i]);
        uint32_t c;
        int more;
        if (b < 0x80) c = b, more = 0;
        else if (b < 0xE0) c = b & 0x1F, more = 1;
        else if (b < 0xF0) c = b & 0x0F, more = 2;
        else c = b & 0x07, more = 3;
        ++i;
        for (; more > 0 && i < bytes; --more) c = c << 6 | (uint8_t(s[i++]) & 0x3F);
        if (c >= 0x10000) {
            w[n++] = WCHAR(0xD800 + ((c - 0x10000) >> 10));
            w[n++] = WCHAR(0xDC00 + (c & 0x3FF));
        } else {
            w[n++] = WCHAR(c);
        }
    }
    out.ReleaseBuffer(n);
    return out;
}

// The model a profile gives, the way the program keeps it.
struct Loaded {
    CKeyList combo, macro, emu;
    int32_t colors[kMaxKeyId + 1][3] = {};
    int32_t modes[kSlotCount] = {};
    int32_t hwCodes[kSlotCount] = {};
    CKeyList lists[kSlotCount];

    void moveInto(CKeyboardModel& m)
    {
        m.m_predefinedCombo = std::move(combo);
        m.m_predefinedMacro = std::move(macro);
        m.m_predefinedEmu = std::move(emu);
        std::copy(&colors[0][0], &colors[0][0] + 3 * (kMaxKeyId + 1), &m.m_areaColors[0][0]);
        for (int s = 0; s < kSlotCount; ++s) {
            m.m_keyMode[s] = modes[s];
            m.m_hwCode[s] = hwCodes[s];
            m.m_comboKeys[s] = std::move(lists[s]);
        }
    }
};

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); }

bool is_empty_child(const CKeyList& parent, const CKeyList& c)
{
    return c.m_items.empty() && c.m_sizeOfView == parent.m_sizeOfView && c.m_viewStartAt == 0 &&
           c.m_cursorPos == 0 && c.m_cycles == 1 && !c.m_isAutoInterval && c.m_delay == 30 && c.m_playMode == 0;
}

// A list as the program reads it: the view fields bounded, items by their ID, nested lists to a depth of 8;
// only a child that differs from the empty one is stored.
struct ListReader {
    template <typename E, typename Attr, typename Walk>
    static void read(const E& list, CKeyList& out, int depth, Attr attr, Walk walk)
    {
        out.clear();
        const int32_t maxView = CKeyList::kMaxReadItemId + 1;
        out.m_sizeOfView = clamp(attr.integer(list, "SizeOfView"), 0, maxView);
        out.m_viewStartAt = clamp(attr.integer(list, "ViewStartAt"), 0, maxView);
        out.m_cursorPos = clamp(attr.integer(list, "CursorPos"), 0, maxView);
        out.m_cycles = attr.integer(list, "Cycles");
        out.m_isAutoInterval = attr.integer(list, "IsAutoInterval") != 0;
        out.m_delay = attr.integer(list, "Delay");
        out.m_playMode = attr.integer(list, "PlayMode");
        walk.children(list, "x", [&](const E& x) {
            const int32_t id = attr.integer(x, "ID");
            if (id < 0 || id > CKeyList::kMaxReadItemId) return;
            const size_t index = size_t(id);
            if (index >= out.m_items.size()) out.m_items.resize(index + 1);
            out.m_items[index] = from_utf8(attr.text(x, "t1"));
            CKeyList child;
            if (depth < CKeyList::kMaxReadDepth) {
                const E inner = walk.child(x, "List");
                if (walk.exists(inner)) read(inner, child, depth + 1, attr, walk);
            }
            if (index < out.m_children.size() || !is_empty_child(out, child)) {
                while (out.m_children.size() <= index) {
                    out.m_children.emplace_back();
                    out.m_children.back().m_sizeOfView = out.m_sizeOfView;
                }
                out.m_children[index] = std::move(child);
            }
        });
    }

    template <typename E, typename Attr, typename Walk>
    static void profile(const E& root, Loaded& p, Attr attr, Walk walk)
    {
        const std::pair<const char*, CKeyList*> sections[] = {
            {"PredefinedCombo", &p.combo}, {"PredefinedMacro", &p.macro}, {"PredefinedEmu", &p.emu}};
        for (const auto& [name, list] : sections) {
            const E l = walk.child(walk.child(root, name), "List");
            if (walk.exists(l)) read(l, *list, 1, attr, walk);
        }
        walk.children(walk.child(root, "BackgroundLightSettings"), "AREA", [&](const E& area) {
            const int32_t id = attr.integer(area, "ID");
            if (id < 1 || id > kMaxKeyId) return;
            p.colors[id][0] = clamp(attr.integer(area, "Red"), 0, 255);
            p.colors[id][1] = clamp(attr.integer(area, "Green"), 0, 255);
            p.colors[id][2] = clamp(attr.integer(area, "Blue"), 0, 255);
        });
        walk.children(walk.child(root, "CurrentSettings"), "KEY", [&](const E& key) {
            const int32_t id = attr.integer(key, "ID"), level = attr.integer(key, "Level");
            if (id < 1 || id > kMaxKeyId || level < 0 || level > 1) return;
            const int s = 2 * id + level;
            const int32_t mode = attr.integer(key, "Mode"), hw = attr.integer(key, "HWCode");
            p.modes[s] = mode >= 0 && mode < KeyMode::Count ? mode : KeyMode::NotSet;
            p.hwCodes[s] = hw >= 0 && hw < kCodeTableSize ? hw : 0;
            p.lists[s] = CKeyList();
            const E l = walk.child(walk.child(key, "ComboKey"), "List");
            if (walk.exists(l)) read(l, p.lists[s], 1, attr, walk);
        });
    }
};

using TinyElement = const tinyxml2::XMLElement*;
struct TinyAttr {
    int32_t integer(TinyElement e, const char* name) const { return e->IntAttribute(name); }
    const char* text(TinyElement e, const char* name) const
    {
        const char* v = e->Attribute(name);
        return v ? v : "";
    }
};
struct TinyWalk {
    TinyElement child(TinyElement e, const char* name) const { return e ? e->FirstChildElement(name) : nullptr; }
    bool exists(TinyElement e) const { return e != nullptr; }
    template <typename F> void children(TinyElement e, const char* name, F f) const
    {
        for (TinyElement c = child(e, name); c; c = c->NextSiblingElement(name)) f(c);
    }
};

struct PugiAttr {
    int32_t integer(const pugi::xml_node& e, const char* name) const { return e.attribute(name).as_int(); }
    const char* text(const pugi::xml_node& e, const char* name) const { return e.attribute(name).value(); }
};
struct PugiWalk {
    pugi::xml_node child(const pugi::xml_node& e, const char* name) const { return e.child(name); }
    bool exists(const pugi::xml_node& e) const { return bool(e); }
    template <typename F> void children(const pugi::xml_node& e, const char* name, F f) const
    {
        for (pugi::xml_node c = e.child(name); c; c = c.next_sibling(name)) f(c);
    }
};

bool same_list(const CKeyList& a, const CKeyList& b)
{
    if (a.m_sizeOfView != b.m_sizeOfView || a.m_viewStartAt != b.m_viewStartAt || a.m_cursorPos != b.m_cursorPos ||
        a.m_cycles != b.m_cycles || a.m_isAutoInterval != b.m_isAutoInterval || a.m_delay != b.m_delay ||
        a.m_playMode != b.m_playMode || a.m_items != b.m_items || a.m_children.size() != b.m_children.size())
        return false;
    for (size_t i = 0; i < a.m_children.size(); ++i)
        if (!same_list(a.m_children[i], b.m_children[i])) return false;
    return true;
}

bool same_model(const CKeyboardModel& a, const CKeyboardModel& b)
{
    if (!same_list(a.m_predefinedCombo, b.m_predefinedCombo) || !same_list(a.m_predefinedMacro, b.m_predefinedMacro) ||
        !same_list(a.m_predefinedEmu, b.m_predefinedEmu) ||
        std::memcmp(a.m_areaColors, b.m_areaColors, sizeof(a.m_areaColors)) != 0 ||
        std::memcmp(a.m_keyMode, b.m_keyMode, sizeof(a.m_keyMode)) != 0 ||
        std::memcmp(a.m_hwCode, b.m_hwCode, sizeof(a.m_hwCode)) != 0)
        return false;
    for (int s = 0; s < kSlotCount; ++s)
        if (!same_list(a.m_comboKeys[s], b.m_comboKeys[s])) return false;
    return true;
}

// The model's profile as elements, through a small interface each writer implements.
struct Builder {
    virtual ~Builder() = default;
    virtual void open(const char* name) = 0;  // a child of the current element, made current
    virtual void attribute(const char* name, int value) = 0;
    virtual void attribute(const char* name, const char* value) = 0;
    virtual void close() = 0;  // back to the parent
    std::string utf8;          // a text's bytes, reused
};

void build_list(Builder& b, const CKeyList& list)
{
    b.open("List");
    b.attribute("SizeOfView", list.m_sizeOfView);
    b.attribute("ViewStartAt", list.m_viewStartAt);
    b.attribute("CursorPos", list.m_cursorPos);
    b.attribute("Cycles", list.m_cycles);
    b.attribute("IsAutoInterval", list.m_isAutoInterval ? 1 : 0);
    b.attribute("Delay", list.m_delay);
    b.attribute("PlayMode", list.m_playMode);
    CKeyList empty;
    empty.m_sizeOfView = list.m_sizeOfView;
    for (size_t i = 0; i < list.m_items.size(); ++i) {
        b.open("x");
        b.attribute("ID", int(i));
        b.utf8.clear();
        append_utf8(b.utf8, list.m_items[i]);
        b.attribute("t1", b.utf8.c_str());
        build_list(b, i < list.m_children.size() ? list.m_children[i] : empty);
        b.close();
    }
    b.close();
}

void build_profile(Builder& b, const CKeyboardModel& m)
{
    const int keys = layoutKeyCount(m.m_deviceType);
    b.open("Tarvik");
    const std::pair<const char*, const CKeyList*> sections[] = {
        {"PredefinedCombo", &m.m_predefinedCombo}, {"PredefinedMacro", &m.m_predefinedMacro},
        {"PredefinedEmu", &m.m_predefinedEmu}};
    for (const auto& [name, list] : sections) {
        b.open(name);
        build_list(b, *list);
        b.close();
    }
    b.open("BackgroundLightSettings");
    for (int key = 1; key <= keys; ++key) {
        b.open("AREA");
        b.attribute("ID", key);
        b.attribute("Red", m.m_areaColors[key][0]);
        b.attribute("Green", m.m_areaColors[key][1]);
        b.attribute("Blue", m.m_areaColors[key][2]);
        b.close();
    }
    b.close();
    b.open("CurrentSettings");
    for (int key = 1; key <= keys; ++key)
        for (int level = 0; level < 2; ++level) {
            const int s = 2 * key + level;
            b.open("KEY");
            b.attribute("ID", key);
            b.attribute("Level", level);
            b.attribute("Mode", m.m_keyMode[s]);
            b.attribute("HWCode", m.m_hwCode[s]);
            b.open("ComboKey");
            build_list(b, m.m_comboKeys[s]);
            b.close();
            b.close();
        }
    b.close();
    b.close();
}

// tinyxml2's printer without indent and with CR LF line ends: the program's layout.
class ProfilePrinter : public tinyxml2::XMLPrinter {
public:
    using XMLPrinter::XMLPrinter;

protected:
    void PrintSpace(int) override {}
    void Putc(char c) override
    {
        if (c == '\n') XMLPrinter::Putc('\r');
        XMLPrinter::Putc(c);
    }
};

const char kDeclaration[] = "xml version=\"1.0\" encoding=\"UTF-8\"";

// tinyxml2's direct writer: no tree, the elements printed as they are made.
struct DirectBuilder : Builder {
    ProfilePrinter printer;
    void open(const char* name) override { printer.OpenElement(name); }
    void attribute(const char* name, int value) override { printer.PushAttribute(name, value); }
    void attribute(const char* name, const char* value) override { printer.PushAttribute(name, value); }
    void close() override { printer.CloseElement(); }
};

struct TinyBuilder : Builder {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLNode* at = &doc;
    void open(const char* name) override { at = at->InsertEndChild(doc.NewElement(name)); }
    void attribute(const char* name, int value) override { at->ToElement()->SetAttribute(name, value); }
    void attribute(const char* name, const char* value) override { at->ToElement()->SetAttribute(name, value); }
    void close() override { at = at->Parent(); }
};

struct PugiBuilder : Builder {
    pugi::xml_document doc;
    pugi::xml_node at = doc;
    void open(const char* name) override { at = at.append_child(name); }
    void attribute(const char* name, int value) override { at.append_attribute(name) = value; }
    void attribute(const char* name, const char* value) override { at.append_attribute(name) = value; }
    void close() override { at = at.parent(); }
};

// As the program saves: the target followed through symbolic links, a new file created beside it (under a name
// no file has) with the target's mode, written, flushed to the disk and renamed over it once whole, so that a
// save that fails half-way leaves the old file as it was.
void write_all(const std::string& path, const char* bytes, size_t n)
{
    struct stat old;
    if (::stat(path.c_str(), &old) != 0) {
        // A new name: made empty first, as the program makes it.
        const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        must(made >= 0 && ::fstat(made, &old) == 0 && ::close(made) == 0, "the peer's new target");
    }
    must(S_ISREG(old.st_mode), "the peer's target is a file");
    char* real = realpath(path.c_str(), nullptr);
    must(real != nullptr, "the peer's realpath");
    const std::string target = real;
    std::free(real);
    const std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old.st_mode & 0777);
    must(fd >= 0, "the peer's new file");
    must(::write(fd, bytes, n) == ssize_t(n), "the peer's write");
    must(::fsync(fd) == 0, "the peer's fsync");
    must(::close(fd) == 0, "the peer's close");
    struct stat fresh;
    must(::stat(temp.c_str(), &fresh) == 0, "the peer's new file's mode");
    if ((fresh.st_mode & 07777) != (old.st_mode & 07777))
        must(::chmod(temp.c_str(), old.st_mode & 07777) == 0, "the peer's chmod");
    must(std::rename(temp.c_str(), target.c_str()) == 0, "the peer's rename");
}

struct Fixture {
    const char* name;
    int type;
    bool large;
};

// One profile: load and save, every round the program and the peers in turn, the order alternating.
void measure(const Fixture& fx, int runs, const std::string& dir)
{
    CKeyboardModel model;
    model.m_deviceType = fx.type;
    model.resetToDefaults();
    if (fx.large) {
        const CString texts[] = {u"Ctrl + A", u"<Shift> & B", u"한글 (LButton)"};
        auto fill = [&](CKeyList& list, int items) {
            list.m_sizeOfView = 3;
            list.m_cycles = 1;
            list.m_delay = 10;
            for (int i = 0; i < items; ++i) {
                list.m_items.push_back(texts[i % 3]);
                list.m_children.emplace_back();
            }
        };
        fill(model.m_predefinedCombo, 200);
        fill(model.m_predefinedMacro, 200);
        fill(model.m_predefinedEmu, 200);
        for (int key = 1; key <= layoutKeyCount(fx.type); ++key) {
            model.m_areaColors[key][0] = 255;
            model.m_areaColors[key][1] = key;
            for (int level = 0; level < 2; ++level) {
                const int s = 2 * key + level;
                model.m_keyMode[s] = 2;
                model.m_hwCode[s] = s % 200;
                fill(model.m_comboKeys[s], 3);
            }
        }
    }

    const std::string ours = dir + "/ours.xml", direct = dir + "/direct.xml", tiny = dir + "/tinyxml2.xml",
                      pugi = dir + "/pugixml.xml";
    const CString oursPath(std::u16string(ours.begin(), ours.end()).c_str());
    must(model.saveProfile(oursPath), "saveProfile");
    const std::string expected = file_bytes(ours);

    // Load: every side reads the file the program wrote into a model of its own.
    CKeyboardModel byOurs, byTiny, byPugi;
    for (CKeyboardModel* m : {&byOurs, &byTiny, &byPugi}) m->m_deviceType = fx.type;
    std::vector<double> loadOurs, loadTiny, loadPugi;
    auto load_ours = [&] { must(byOurs.loadProfile(oursPath), "loadProfile"); };
    auto load_tiny = [&] {
        tinyxml2::XMLDocument doc;
        must(doc.LoadFile(ours.c_str()) == tinyxml2::XML_SUCCESS, "tinyxml2 LoadFile");
        auto p = std::make_unique<Loaded>();
        const tinyxml2::XMLElement* root = doc.FirstChildElement("Tarvik");
        must(root != nullptr, "tinyxml2's root");
        ListReader::profile(root, *p, TinyAttr(), TinyWalk());
        p->moveInto(byTiny);
    };
    auto load_pugi = [&] {
        pugi::xml_document doc;
        must(bool(doc.load_file(ours.c_str())), "pugixml load_file");
        auto p = std::make_unique<Loaded>();
        const pugi::xml_node root = doc.child("Tarvik");
        must(bool(root), "pugixml's root");
        ListReader::profile(root, *p, PugiAttr(), PugiWalk());
        p->moveInto(byPugi);
    };

    // Save: the model to a file.
    std::vector<double> saveOurs, saveDirect, saveTiny, savePugi;
    auto save_ours = [&] { must(model.saveProfile(oursPath), "saveProfile"); };
    auto save_direct = [&] {
        DirectBuilder b;
        b.printer.PushDeclaration(kDeclaration);
        build_profile(b, model);
        write_all(direct, b.printer.CStr(), size_t(b.printer.CStrSize() - 1));
    };
    auto save_tiny = [&] {
        TinyBuilder b;
        b.doc.InsertFirstChild(b.doc.NewDeclaration(kDeclaration));
        build_profile(b, model);
        FILE* out = std::fopen(tiny.c_str(), "wb");
        must(out != nullptr, "tinyxml2's fopen");
        ProfilePrinter printer(out);
        b.doc.Print(&printer);
        must(std::fclose(out) == 0 && !b.doc.Error(), "tinyxml2 Print");
    };
    auto save_pugi = [&] {
        PugiBuilder b;
        pugi::xml_node declaration = b.doc.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        build_profile(b, model);
        must(b.doc.save_file(pugi.c_str(), "", pugi::format_indent), "pugixml save_file");
    };

    auto timed = [](std::vector<double>& into, auto&& work) {
        const auto t0 = Clock::now();
        work();
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    for (int i = 0; i < runs; ++i) {
        const bool oursFirst = i % 2 == 0;
        if (oursFirst) timed(saveOurs, save_ours);
        timed(saveDirect, save_direct);
        if (!oursFirst) timed(saveOurs, save_ours);
        timed(saveTiny, save_tiny);
        timed(savePugi, save_pugi);
        if (oursFirst) timed(loadOurs, load_ours);
        timed(loadTiny, load_tiny);
        timed(loadPugi, load_pugi);
        if (!oursFirst) timed(loadOurs, load_ours);
    }

    must(file_bytes(ours) == expected, "the program's file, the same every time");
    must(file_bytes(direct) == expected, "tinyxml2's direct writer: the program's bytes");
    must(file_bytes(tiny) == expected, "tinyxml2's tree printed: the program's bytes");
    must(same_model(byTiny, byOurs), "tinyxml2's load: the program's model");
    must(same_model(byPugi, byOurs), "pugixml's load: the program's model");

    // The ratio of each round, Tarvik's time over the peer's next to it; their median.
    auto ratio = [](const std::vector<double>& o, const std::vector<double>& p) {
        std::vector<double> r;
        for (size_t i = 0; i < o.size(); ++i) r.push_back(o[i] / p[i]);
        return median(r);
    };
    const double sd = ratio(saveOurs, saveDirect);
    std::printf("\n%s: %zu bytes\n", fx.name, expected.size());
    std::printf("  %-58s %8.3f ms\n", "save, Tarvik: model to file", median(saveOurs));
    std::printf("  %-58s %8.3f ms   Tarvik %.2fx   goal 1.0x: %s\n",
                "save, tinyxml2 direct writer: the same bytes", median(saveDirect), sd, sd <= 1.0 ? "met" : "MISSED");
    std::printf("  %-58s %8.3f ms   Tarvik %.2fx\n", "save, tinyxml2 building a tree, printing it: the same bytes",
                median(saveTiny), ratio(saveOurs, saveTiny));
    std::printf("  %-58s %8.3f ms   Tarvik %.2fx\n", "save, pugixml building a tree, saving it (\" />\", LF)",
                median(savePugi), ratio(saveOurs, savePugi));
    std::printf("  %-58s %8.3f ms\n", "load, Tarvik: file to model", median(loadOurs));
    std::printf("  %-58s %8.3f ms   Tarvik %.2fx\n", "load, tinyxml2: parse, build the same model", median(loadTiny),
                ratio(loadOurs, loadTiny));
    std::printf("  %-58s %8.3f ms   Tarvik %.2fx\n", "load, pugixml: parse, build the same model", median(loadPugi),
                ratio(loadOurs, loadPugi));
    for (const std::string& f : {ours, direct, tiny, pugi}) std::remove(f.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 41;
    // The allocator as the program has it when a profile is saved: the program has by then freed pictures of
    // megabytes, and glibc, once such a block is freed, keeps freed blocks up to that size for reuse instead of
    // giving the top of the heap back to the system at every free (its dynamic mmap and trim thresholds). One
    // block of the size of a main window picture made and freed does the same here.
    {
        const size_t picture = 8u << 20;
        char* volatile block = static_cast<char*>(std::malloc(picture));
        must(block != nullptr, "malloc");
        block[0] = 1;
        std::free(block);
    }
    // Files in memory (tmpfs), so that the disk's write-back, the same for both sides but coming when it comes,
    // does not swamp the figures.
    char dir[] = "/dev/shm/tarvik-xmlbench-XXXXXX";
    must(mkdtemp(dir) != nullptr, "mkdtemp");
    std::printf("profile save and load, %d rounds, Tarvik and its peers in turn (the order alternating); each "
                "ratio is the median of the rounds' ratios, Tarvik's time over the peer's (below 1: Tarvik "
                "faster)\n", runs);
    const Fixture fixtures[] = {
        {"108-key profile, every slot a three-item list, predefined lists of 200 items", 11, true},
        {"factory profile of device type 1 (82 keys)", 1, false},
        {"factory profile of device type 11 (108 keys)", 11, false},
    };
    for (const Fixture& fx : fixtures) measure(fx, runs, dir);
    rmdir(dir);
    return 0;
}
