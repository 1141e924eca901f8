#include "CSkinCell.h"

namespace {

CString lookup(const std::map<std::string, CString>& texts, const std::string& language)
{
    auto it = texts.find(language);
    return it == texts.end() ? CString() : it->second;
}

}  // namespace

CString CSkinCell::caption(const std::string& language) const { return lookup(m_caption, language); }

CString CSkinCell::tip(const std::string& language) const { return lookup(m_tip, language); }
