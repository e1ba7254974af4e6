// CProfileSection: the program's only access to its stored settings, the
// group "Settings" of QSettings("Brevant", "Kestrum"). Every value the
// program keeps is listed once in a table with its name, type and default;
// a value that is missing (or not a number where a number belongs) reads as
// that default. Callers make one on the stack for a batch of reads or
// writes and let it go; nothing is kept between batches.
#pragma once

#include <QRect>
#include <QSettings>
#include <QString>
#include <array>
#include <span>

enum class SettingType { Integer, String };

// Every value the program stores, one key each. Call sites name a value by
// its key; its stored name, type and default are in the table alone. Runs
// of numbered values (Rec0 to Rec4, Exts0 to Exts9) stay in order, so that
// NthSetting can step through them.
enum class Setting : int {
    WndPosLeft,
    WndPosTop,
    WndPosRight,
    WndPosBottom,
    WndPosMaximized,
    CurrLanguage,
    PrjShowType,
    AlwaysOnTop,
    PrjAutoSort,
    ShowFullPath,
    ShowGridLines,
    ResultsAsList,
    Rec0,
    Rec1,
    Rec2,
    Rec3,
    Rec4,
    CExts,
    CppExts,
    VbExts,
    DefaultLanguage,
    Exts0,
    Exts1,
    Exts2,
    Exts3,
    Exts4,
    Exts5,
    Exts6,
    Exts7,
    Exts8,
    Exts9,
    VisibleColumns,
    ComplexityLimit,
    ShowFunctions,
    ShowChart,
    Count
};

struct SettingDef {
    Setting key;
    const char* name; // the stored name
    SettingType type;
    int intDefault;            // for integers
    const char* stringDefault; // for strings
};

// The table of every stored value, in the order of Setting.
std::span<const SettingDef> AllSettings();

// The table entry of a key.
const SettingDef& SettingOf(Setting key);

// The table entry of a stored name, or null for a name the program never stores.
const SettingDef* FindSetting(const QString& name);

// The key `i` places after `first` in a run of numbered values: Rec0 and 2
// give Rec2. The run must be long enough.
Setting NthSetting(Setting first, int i);

// Rows whose complexity exceeds the limit are marked; 0 turns the mark off.
inline constexpr int kDefaultComplexityLimit = 15;

// Values of the "Option" kind are written as 8 when on and 0 when off; any
// non-zero value reads as on.
inline constexpr int kOptionOn = 8;
inline constexpr int kOptionOff = 0;

class CProfileSection {
public:
    // Stores the section name; reads and writes nothing. Changes reach the
    // disk at the latest when the object goes.
    explicit CProfileSection(const QString& section);

    // out = the stored integer; the table's default when missing or not a number.
    void GetInt(Setting key, int& out) const;
    void WriteInt(Setting key, int value) const;
    // out = the stored string; the table's default (empty) when missing.
    void GetString(Setting key, QString& out) const;
    // An empty string is stored as an empty value, not deleted.
    void WriteString(Setting key, const QString& value) const;

    // Ten strings under the ten keys from `first` on (Exts0 gives the values
    // "Exts0" to "Exts9").
    void GetStringList(std::array<QString, 10>& out, Setting first) const;
    void WriteStringList(const std::array<QString, 10>& values, Setting first) const;

    // Reads the window's outer rectangle (450 x 450 at 0, 0 by default) and
    // returns the stored maximized flag.
    int LoadWindowPos(QRect& rect) const;
    // Writes the four edges only when `maximized` is 0, then the flag in any case.
    void SaveWindowPos(const QRect& rect, int maximized) const;

private:
    QString Key(Setting key) const {
        return m_strSection + QLatin1Char('/') + QLatin1String(SettingOf(key).name);
    }

    QString m_strSection;
    mutable QSettings m_settings;
};

// The section every use in the program passes.
inline const QString kSettingsSection = QStringLiteral("Settings");
