#include "ProfileSection.h"

#include <climits>
#include <iterator>

namespace {

// Every value the program stores in "Settings", with its default.
constexpr SettingDef kSettings[] = {
    // Main window rectangle, outer edges in screen pixels, and its maximized flag.
    {Setting::WndPosLeft, "WndPosLeft", SettingType::Integer, 0, ""},
    {Setting::WndPosTop, "WndPosTop", SettingType::Integer, 0, ""},
    {Setting::WndPosRight, "WndPosRight", SettingType::Integer, 450, ""},
    {Setting::WndPosBottom, "WndPosBottom", SettingType::Integer, 450, ""},
    {Setting::WndPosMaximized, "WndPosMaximized", SettingType::Integer, 0, ""},
    // Language mode: 0 C++, 1 C, 2 Visual Basic, 3 by file extension.
    {Setting::CurrLanguage, "CurrLanguage", SettingType::Integer, 0, ""},
    // Text of the project tree's file items: 0 full path, 1 path, 2 file name.
    {Setting::PrjShowType, "PrjShowType", SettingType::Integer, 0, ""},
    // Options, 8 on and 0 off.
    {Setting::AlwaysOnTop, "AlwaysOnTop", SettingType::Integer, 0, ""},
    {Setting::PrjAutoSort, "PrjAutoSort", SettingType::Integer, 0, ""},
    {Setting::ShowFullPath, "ShowFullPath", SettingType::Integer, 0, ""},
    {Setting::ShowGridLines, "ShowGridLines", SettingType::Integer, 0, ""},
    {Setting::ResultsAsList, "ResultsAsList", SettingType::Integer, 0, ""},
    // Recent projects, most recent first ("Rec4" is read and never written).
    {Setting::Rec0, "Rec0", SettingType::String, 0, ""},
    {Setting::Rec1, "Rec1", SettingType::String, 0, ""},
    {Setting::Rec2, "Rec2", SettingType::String, 0, ""},
    {Setting::Rec3, "Rec3", SettingType::String, 0, ""},
    {Setting::Rec4, "Rec4", SettingType::String, 0, ""},
    // Extension lists of the by-extension language mode and its fallback language.
    {Setting::CExts, "C_Def_Exts", SettingType::String, 0, ""},
    {Setting::CppExts, "CPP_Def_Exts", SettingType::String, 0, ""},
    {Setting::VbExts, "VB_Def_Exts", SettingType::String, 0, ""},
    {Setting::DefaultLanguage, "Def_Def_Exts", SettingType::Integer, 0, ""},
    // Extension-list history of the source dialog, most recent first.
    {Setting::Exts0, "Exts0", SettingType::String, 0, ""},
    {Setting::Exts1, "Exts1", SettingType::String, 0, ""},
    {Setting::Exts2, "Exts2", SettingType::String, 0, ""},
    {Setting::Exts3, "Exts3", SettingType::String, 0, ""},
    {Setting::Exts4, "Exts4", SettingType::String, 0, ""},
    {Setting::Exts5, "Exts5", SettingType::String, 0, ""},
    {Setting::Exts6, "Exts6", SettingType::String, 0, ""},
    {Setting::Exts7, "Exts7", SettingType::String, 0, ""},
    {Setting::Exts8, "Exts8", SettingType::String, 0, ""},
    {Setting::Exts9, "Exts9", SettingType::String, 0, ""},
    // Visible columns of the file metrics list in display order; empty means all.
    {Setting::VisibleColumns, "VisibleColumns", SettingType::String, 0, ""},
    // Rows whose complexity is above this are marked; 0 turns the mark off.
    {Setting::ComplexityLimit, "ComplexityLimit", SettingType::Integer, kDefaultComplexityLimit,
     ""},
    // The Functions and chart panes are shown (8) or hidden (0).
    {Setting::ShowFunctions, "ShowFunctions", SettingType::Integer, 0, ""},
    {Setting::ShowChart, "ShowChart", SettingType::Integer, 0, ""},
};

// The table is indexed by key: each entry sits at its key's place.
constexpr bool TableFollowsKeys() {
    if (std::size(kSettings) != static_cast<std::size_t>(Setting::Count))
        return false;
    for (std::size_t i = 0; i < std::size(kSettings); ++i) {
        if (kSettings[i].key != static_cast<Setting>(i))
            return false;
    }
    return true;
}
static_assert(TableFollowsKeys(), "every key has its entry, in the order of Setting");

} // namespace

std::span<const SettingDef> AllSettings() {
    return kSettings;
}

const SettingDef& SettingOf(Setting key) {
    return kSettings[static_cast<std::size_t>(key)];
}

Setting NthSetting(Setting first, int i) {
    return static_cast<Setting>(static_cast<int>(first) + i);
}

const SettingDef* FindSetting(const QString& name) {
    for (const SettingDef& def : kSettings) {
        if (name == QLatin1String(def.name)) {
            return &def;
        }
    }
    return nullptr;
}

CProfileSection::CProfileSection(const QString& section)
    : m_strSection(section), m_settings(QStringLiteral("Brevant"), QStringLiteral("Kestrum")) {}

void CProfileSection::GetInt(Setting key, int& out) const {
    const SettingDef& def = SettingOf(key);
    out = def.type == SettingType::Integer ? def.intDefault : 0;
    const QVariant value = m_settings.value(Key(key));
    if (!value.isValid()) {
        return;
    }
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Integers are 32-bit; a text that is no number, or a number outside that
    // range, reads as missing.
    if (ok && number >= INT_MIN && number <= INT_MAX) {
        out = static_cast<int>(number);
    }
}

void CProfileSection::WriteInt(Setting key, int value) const {
    m_settings.setValue(Key(key), value);
}

void CProfileSection::GetString(Setting key, QString& out) const {
    const SettingDef& def = SettingOf(key);
    const QString fallback =
        def.type == SettingType::String ? QString::fromLatin1(def.stringDefault) : QString();
    const QVariant value = m_settings.value(Key(key));
    out = value.isValid() ? value.toString() : fallback;
}

void CProfileSection::WriteString(Setting key, const QString& value) const {
    // QSettings keeps an empty string as an empty value: the name stays stored.
    m_settings.setValue(Key(key), value);
}

void CProfileSection::GetStringList(std::array<QString, 10>& out, Setting first) const {
    for (int i = 0; i < 10; ++i) {
        GetString(NthSetting(first, i), out[i]);
    }
}

void CProfileSection::WriteStringList(const std::array<QString, 10>& values, Setting first) const {
    for (int i = 0; i < 10; ++i) {
        WriteString(NthSetting(first, i), values[i]);
    }
}

int CProfileSection::LoadWindowPos(QRect& rect) const {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    GetInt(Setting::WndPosTop, top);
    GetInt(Setting::WndPosLeft, left);
    GetInt(Setting::WndPosRight, right);
    GetInt(Setting::WndPosBottom, bottom);
    // QRect's right and bottom are inclusive; the stored edges are exclusive.
    rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    int maximized = 0;
    GetInt(Setting::WndPosMaximized, maximized);
    return maximized;
}

void CProfileSection::SaveWindowPos(const QRect& rect, int maximized) const {
    if (maximized == 0) {
        WriteInt(Setting::WndPosTop, rect.top());
        WriteInt(Setting::WndPosLeft, rect.left());
        WriteInt(Setting::WndPosRight, rect.left() + rect.width());
        WriteInt(Setting::WndPosBottom, rect.top() + rect.height());
    }
    WriteInt(Setting::WndPosMaximized, maximized);
}
