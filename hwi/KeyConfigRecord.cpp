#include "KeyConfigRecord.h"

#include <algorithm>
#include <vector>

#include "CContinousKeyDefine.h"
#include "CMacroKeyDefine.h"
#include "CNormalKeyDefine.h"

namespace {

// Ints past the count given with the record read as 0.
struct RecordReader {
    const int* record;
    int count;
    int at(long index) const { return index >= 0 && index < count ? record[index] : 0; }
};

std::vector<int> read_codes(const RecordReader& in, int first, int n)
{
    std::vector<int> codes;
    for (int i = 0; i < n; ++i)
        codes.push_back(in.at(static_cast<long>(first) + i));
    return codes;
}

// Appends to the caller's buffer without passing its capacity.
struct RecordWriter {
    int* record;
    int capacity;
    int written = 0;
    void put(int value)
    {
        if (written < capacity)
            record[written++] = value;
    }
    // Room for up to count ints, taken at once: returns where they go and sets *taken to how many fit.
    int* take(int count, int* taken)
    {
        *taken = std::clamp(count, 0, capacity - written);
        int* at = record + written;
        written += *taken;
        return at;
    }
};

}  // namespace

std::unique_ptr<CKeyDefine> keyDefineFromRecord(int layerNumber, int key, const int* record, int count)
{
    if (!record || count <= 0)
        return nullptr;
    const RecordReader in{record, count};
    switch (in.at(0)) {
    case 0: {
        auto def = std::make_unique<CNormalKeyDefine>(key, layerNumber);
        const int n = std::clamp(in.at(1), 0, CNormalKeyDefine::MaxCodes);
        def->setCodes(read_codes(in, 2, n));
        return def;
    }
    case 1: {
        auto def = std::make_unique<CContinousKeyDefine>(key, layerNumber);
        def->setValue(in.at(1));
        const int n = std::clamp(in.at(2), 0, CContinousKeyDefine::MaxCodes);
        def->setCodes(read_codes(in, 3, n));
        return def;
    }
    case 2: {
        const int mode = in.at(1);
        const int flag = in.at(3);
        if (mode < 0 || mode > 2 || (flag != 0 && flag != 1))
            return nullptr;
        auto def = std::make_unique<CMacroKeyDefine>(key, layerNumber);
        def->setType(mode + CKeyDefine::MacroFirst);
        def->setParameter(in.at(2));
        def->setWithDelays(flag);
        def->setValue(in.at(4));
        def->setEventCount(in.at(5));
        for (int i = 0; i < def->eventCount(); ++i) {
            if (flag == 0)
                def->setEvent(i, in.at(6L + i), 0);
            else
                def->setEvent(i, in.at(6L + 2L * i), in.at(7L + 2L * i));
        }
        return def;
    }
    default:
        return nullptr;
    }
}

int keyDefineToRecord(const CKeyDefine* def, int* record, int capacity)
{
    if (!record || capacity <= 0)
        return 0;
    RecordWriter out{record, capacity};
    if (!def) {
        out.put(0);
        out.put(0);
        return out.written;
    }
    switch (def->type()) {
    case CKeyDefine::Normal: {
        const auto* normal = static_cast<const CNormalKeyDefine*>(def);
        out.put(0);
        out.put(normal->count());
        for (int code : normal->codes())
            out.put(code);
        break;
    }
    case CKeyDefine::Continuous: {
        const auto* cont = static_cast<const CContinousKeyDefine*>(def);
        out.put(1);
        out.put(cont->value());
        out.put(cont->count());
        for (int code : cont->codes())
            out.put(code);
        break;
    }
    case 2:
    case 3:
    case 4: {
        const auto* macro = static_cast<const CMacroKeyDefine*>(def);
        const int n = macro->eventCount();
        out.put(2);
        out.put(macro->type() - CKeyDefine::MacroFirst);
        out.put(macro->parameter());
        out.put(macro->withDelays());
        out.put(macro->value());
        out.put(n);
        if (!macro->withDelays()) {
            // The longest macros have no delays: their codes go over in one pass.
            int taken = 0;
            int* codes = out.take(n, &taken);
            macro->copyCodes(0, taken, codes);
            break;
        }
        for (int i = 0; i < n; ++i) {
            out.put(macro->code(i));
            // With delays every event but the last is followed by its delay.
            if (macro->withDelays() && i + 1 < n)
                out.put(macro->delay(i));
        }
        break;
    }
    default:
        break;
    }
    return out.written;
}
