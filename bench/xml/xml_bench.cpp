// Parse and write back a 10 MB profile-shaped document with CXmlDocument and with tinyxml2, on the same
// bytes, and print the medians in MB/s with their ratio. Run by hand: xml_bench [runs]
#include "CXmlDocument.h"

#include <windows.h>

#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A profile as the program writes it (CR LF lines, no indentation), its key section repeated until the
// text reaches the wanted size.
std::string profile_text(size_t wanted)
{
    std::string list = "<List SizeOfView=\"3\" ViewStartAt=\"0\" CursorPos=\"1\" Cycles=\"1\" IsAutoInterval=\"0\" "
                       "Delay=\"10\" PlayMode=\"0\">\r\n";
    const char* texts[] = {"Ctrl + A", "&lt;Shift&gt; &amp; B", "\xED\x95\x9C\xEA\xB8\x80 (LButton)"};
    for (int i = 0; i < 3; ++i) {
        list += "<x ID=\"" + std::to_string(i) + "\" t1=\"" + texts[i] + "\">\r\n";
        list += "<List SizeOfView=\"0\" ViewStartAt=\"0\" CursorPos=\"0\" Cycles=\"1\" IsAutoInterval=\"0\" "
                "Delay=\"0\" PlayMode=\"0\"/>\r\n</x>\r\n";
    }
    list += "</List>\r\n";
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Tarvik>\r\n";
    for (const char* section : {"PredefinedCombo", "PredefinedMacro", "PredefinedEmu"})
        out += std::string("<") + section + ">\r\n" + list + "</" + section + ">\r\n";
    out += "<BackgroundLightSettings>\r\n";
    for (int id = 1; id <= 108; ++id)
        out += "<AREA ID=\"" + std::to_string(id) + "\" Red=\"255\" Green=\"" + std::to_string(id) +
               "\" Blue=\"0\"/>\r\n";
    out += "</BackgroundLightSettings>\r\n<CurrentSettings>\r\n";
    for (int n = 0; out.size() < wanted; ++n) {
        int id = n / 2 % 108 + 1, level = n % 2;
        out += "<KEY ID=\"" + std::to_string(id) + "\" Level=\"" + std::to_string(level) + "\" Mode=\"2\" HWCode=\"" +
               std::to_string(n % 200) + "\">\r\n<ComboKey>\r\n" + list + "</ComboKey>\r\n</KEY>\r\n";
    }
    out += "</CurrentSettings>\r\n</Tarvik>\r\n";
    return out;
}

double median_seconds(int runs, const std::function<void()>& work)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void must(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "xml_bench: %s failed\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string bytes = profile_text(10u * 1000 * 1000);
    const double mb = bytes.size() / 1e6;

    char dir[] = "/tmp/tarvik-xmlbench-XXXXXX";
    must(mkdtemp(dir) != nullptr, "mkdtemp");
    const std::string in = std::string(dir) + "/in.xml", out1 = std::string(dir) + "/ours.xml",
                      out2 = std::string(dir) + "/tinyxml2.xml";
    std::ofstream(in, std::ios::binary) << bytes;

    // In memory: UTF-8 bytes to a tree and back to UTF-8 bytes.
    size_t oursBytes = 0, theirsBytes = 0;
    const double oursMemory = median_seconds(runs, [&] {
        CXmlDocument doc;
        int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        WCHAR* p = doc.m_text.GetBufferSetLength(n);
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), p, n);
        must(doc.parse(), "parse");
        int m = WideCharToMultiByte(CP_UTF8, 0, doc.m_text, doc.m_text.GetLength(), nullptr, 0, nullptr, nullptr);
        std::string back(static_cast<size_t>(m), '\0');
        WideCharToMultiByte(CP_UTF8, 0, doc.m_text, doc.m_text.GetLength(), &back[0], m, nullptr, nullptr);
        oursBytes = back.size();
    });
    const double theirsMemory = median_seconds(runs, [&] {
        tinyxml2::XMLDocument doc;
        must(doc.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS, "tinyxml2 Parse");
        tinyxml2::XMLPrinter printer;
        doc.Print(&printer);
        theirsBytes = static_cast<size_t>(printer.CStrSize());
    });

    // Files: read, parse, write back to another file.
    const double oursFile = median_seconds(runs, [&] {
        CXmlDocument doc;
        must(CXmlDocument::readFile(wide(in).c_str(), doc.m_text, &doc.m_resultLog, &doc.m_flags), "readFile");
        must(doc.parse(), "parse");
        must(CXmlDocument::writeFile(wide(out1).c_str(), doc.m_text, &doc.m_resultLog, &doc.m_flags), "writeFile");
    });
    const double theirsFile = median_seconds(runs, [&] {
        tinyxml2::XMLDocument doc;
        must(doc.LoadFile(in.c_str()) == tinyxml2::XML_SUCCESS, "tinyxml2 LoadFile");
        must(doc.SaveFile(out2.c_str()) == tinyxml2::XML_SUCCESS, "tinyxml2 SaveFile");
    });

    // Parse alone.
    CXmlDocument held;
    {
        int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        WCHAR* p = held.m_text.GetBufferSetLength(n);
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), p, n);
    }
    const double oursParse = median_seconds(runs, [&] { must(held.parse(), "parse"); });
    const double theirsParse = median_seconds(runs, [&] {
        tinyxml2::XMLDocument doc;
        must(doc.Parse(bytes.data(), bytes.size()) == tinyxml2::XML_SUCCESS, "tinyxml2 Parse");
    });

    std::printf("document: %.2f MB profile-shaped UTF-8, %d elements; median of %d runs\n", mb,
                held.elementCount() - 1, runs);
    std::printf("%-34s %12s %12s %8s\n", "", "CXmlDocument", "tinyxml2", "ratio");
    auto row = [&](const char* what, double ours, double theirs) {
        std::printf("%-34s %9.0f MB/s %7.0f MB/s %7.2fx\n", what, mb / ours, mb / theirs, theirs / ours);
    };
    row("parse (text in memory)", oursParse, theirsParse);
    row("UTF-8 bytes -> tree -> UTF-8 bytes", oursMemory, theirsMemory);
    row("file -> tree -> file", oursFile, theirsFile);
    std::printf("bytes written back: CXmlDocument %zu (unchanged: %s), tinyxml2 %zu\n", oursBytes,
                oursBytes == bytes.size() ? "yes" : "no", theirsBytes);

    std::remove(in.c_str());
    std::remove(out1.c_str());
    std::remove(out2.c_str());
    rmdir(dir);
    return 0;
}
