// Profile load (file to model: read the file, parse, read every attribute) and save (model to file) with
// the program's own code, side by side with tinyxml2 and pugixml doing the same work on the same profile:
//
//     build/bin/xml_bench [runs]      (default 101)
//
// The profile is the one the program writes for a 108-key keyboard whose every key slot holds a three-item
// list and whose predefined lists hold 200 items each. The libraries' load walks every element and reads
// every attribute into values (numbers as int, texts as UTF-16 strings, as the model keeps them); their
// save builds the same elements and attributes from the model and writes the file.
#include "CKeyboardModel.h"

#include <windows.h>

#include <pugixml.hpp>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

double median_ms(int runs, const std::function<void()>& work)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void must(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "xml_bench: %s failed\n", what);
        std::exit(1);
    }
}

std::u16string utf16(const char* s)
{
    std::u16string out;
    const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
    if (n > 1) {
        out.resize(size_t(n));
        MultiByteToWideChar(CP_UTF8, 0, s, -1, &out[0], n);
        out.resize(size_t(n - 1));
    }
    return out;
}

std::string utf8(const CString& s)
{
    std::string out;
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), nullptr, 0, nullptr, nullptr);
    out.resize(size_t(n));
    if (n) WideCharToMultiByte(CP_UTF8, 0, s.GetString(), s.GetLength(), &out[0], n, nullptr, nullptr);
    return out;
}

// What a library's load gives: every attribute value.
struct Values {
    std::vector<int> numbers;
    std::vector<std::u16string> texts;
    void clear()
    {
        numbers.clear();
        texts.clear();
    }
};

void read_tinyxml2(const tinyxml2::XMLElement* e, Values& v)
{
    for (; e; e = e->NextSiblingElement()) {
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
            if (std::strcmp(a->Name(), "t1") == 0)
                v.texts.push_back(utf16(a->Value()));
            else
                v.numbers.push_back(a->IntValue());
        }
        read_tinyxml2(e->FirstChildElement(), v);
    }
}

void read_pugixml(const pugi::xml_node& first, Values& v)
{
    for (pugi::xml_node e = first; e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        for (const pugi::xml_attribute& a : e.attributes()) {
            if (std::strcmp(a.name(), "t1") == 0)
                v.texts.push_back(utf16(a.value()));
            else
                v.numbers.push_back(a.as_int());
        }
        read_pugixml(e.first_child(), v);
    }
}

// The model's profile as elements, through a small interface both libraries implement.
struct Builder {
    virtual ~Builder() = default;
    virtual void open(const char* name) = 0;  // a child of the current element, made current
    virtual void attribute(const char* name, int value) = 0;
    virtual void attribute(const char* name, const std::string& value) = 0;
    virtual void close() = 0;  // back to the parent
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
    const CKeyList empty;
    for (size_t i = 0; i < list.m_items.size(); ++i) {
        b.open("x");
        b.attribute("ID", int(i));
        b.attribute("t1", utf8(list.m_items[i]));
        build_list(b, i < list.m_children.size() ? list.m_children[i] : empty);
        b.close();
    }
    b.close();
}

void build_profile(Builder& b, const CKeyboardModel& m, int keys)
{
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

struct TinyBuilder : Builder {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLNode* at = &doc;
    tinyxml2::XMLElement* current = nullptr;
    void open(const char* name) override
    {
        current = doc.NewElement(name);
        at = at->InsertEndChild(current);
    }
    void attribute(const char* name, int value) override { at->ToElement()->SetAttribute(name, value); }
    void attribute(const char* name, const std::string& value) override
    {
        at->ToElement()->SetAttribute(name, value.c_str());
    }
    void close() override { at = at->Parent(); }
};

struct PugiBuilder : Builder {
    pugi::xml_document doc;
    pugi::xml_node at = doc;
    void open(const char* name) override { at = at.append_child(name); }
    void attribute(const char* name, int value) override { at.append_attribute(name) = value; }
    void attribute(const char* name, const std::string& value) override
    {
        at.append_attribute(name) = value.c_str();
    }
    void close() override { at = at.parent(); }
};

// The program writes each element on a line of its own, not indented. tinyxml2's printer without its indent
// writes the same bytes but for the CR of each line end (its compact mode would drop the line breaks too).
class UnindentedPrinter : public tinyxml2::XMLPrinter {
public:
    using XMLPrinter::XMLPrinter;

protected:
    void PrintSpace(int) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 101;
    const int type = 11, keys = 108;

    CKeyboardModel model;
    model.m_deviceType = type;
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
    for (int key = 1; key <= keys; ++key) {
        model.m_areaColors[key][0] = 255;
        model.m_areaColors[key][1] = key;
        for (int level = 0; level < 2; ++level) {
            const int s = 2 * key + level;
            model.m_keyMode[s] = 2;
            model.m_hwCode[s] = s % 200;
            fill(model.m_comboKeys[s], 3);
        }
    }

    char dir[] = "/tmp/tarvik-xmlbench-XXXXXX";
    must(mkdtemp(dir) != nullptr, "mkdtemp");
    const std::string ours = std::string(dir) + "/ours.xml", tiny = std::string(dir) + "/tinyxml2.xml",
                      pugi = std::string(dir) + "/pugixml.xml";
    const CString oursPath(std::u16string(ours.begin(), ours.end()).c_str());
    must(model.saveProfile(oursPath), "saveProfile");

    // Load: all three read the file the program wrote.
    CKeyboardModel loaded;
    loaded.m_deviceType = type;
    const double oursLoad = median_ms(runs, [&] { must(loaded.loadProfile(oursPath), "loadProfile"); });
    must(loaded.m_comboKeys[2 * 50 + 1].m_items.size() == 3, "loadProfile's result");
    Values values;
    size_t attributes = 0;
    const double tinyLoad = median_ms(runs, [&] {
        tinyxml2::XMLDocument doc;
        must(doc.LoadFile(ours.c_str()) == tinyxml2::XML_SUCCESS, "tinyxml2 LoadFile");
        values.clear();
        read_tinyxml2(doc.RootElement(), values);
        attributes = values.numbers.size() + values.texts.size();
    });
    const double pugiLoad = median_ms(runs, [&] {
        pugi::xml_document doc;
        must(doc.load_file(ours.c_str()), "pugixml load_file");
        values.clear();
        read_pugixml(doc.first_child(), values);
        must(values.numbers.size() + values.texts.size() == attributes, "pugixml's attribute count");
    });

    // Save: the model to a file.
    const double oursSave = median_ms(runs, [&] { must(model.saveProfile(oursPath), "saveProfile"); });
    const double tinySave = median_ms(runs, [&] {
        TinyBuilder b;
        b.doc.InsertFirstChild(b.doc.NewDeclaration());
        build_profile(b, model, keys);
        FILE* out = std::fopen(tiny.c_str(), "w");
        must(out != nullptr, "tinyxml2's fopen");
        UnindentedPrinter printer(out);
        b.doc.Print(&printer);
        must(std::fclose(out) == 0 && !b.doc.Error(), "tinyxml2 Print");
    });
    const double pugiSave = median_ms(runs, [&] {
        // The program's declaration and line breaks; pugixml still writes " />" and leaves '>' unescaped.
        PugiBuilder b;
        pugi::xml_node declaration = b.doc.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        build_profile(b, model, keys);
        must(b.doc.save_file(pugi.c_str(), "", pugi::format_indent), "pugixml save_file");
    });

    FILE* f = std::fopen(ours.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long bytes = std::ftell(f);
    std::fclose(f);
    std::printf("profile of a 108-key keyboard, %ld bytes, %zu attributes; medians of %d runs\n", bytes, attributes,
                runs);
    std::printf("%-44s %10s %10s %10s %12s %12s\n", "", "Tarvik", "tinyxml2", "pugixml", "vs tinyxml2",
                "vs pugixml");
    auto row = [](const char* what, double o, double t, double p) {
        std::printf("%-44s %7.3f ms %7.3f ms %7.3f ms %11.2fx %11.2fx   at least as fast as tinyxml2: %s\n", what, o,
                    t, p, t / o, p / o, o <= t ? "met" : "MISSED");
    };
    row("load: file to model (parse, every attribute)", oursLoad, tinyLoad, pugiLoad);
    row("save: model to file", oursSave, tinySave, pugiSave);
    std::printf("(ratios above 1: Tarvik faster)\n");
    std::remove(ours.c_str());
    std::remove(tiny.c_str());
    std::remove(pugi.c_str());
    rmdir(dir);
    return 0;
}
