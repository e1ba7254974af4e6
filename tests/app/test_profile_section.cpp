// The settings store: defaults, malformed values, ten-value lists and the
// window rectangle with its maximized flag.
#include "ProfileSection.h"
#include "SettingsFixture.h"

#include <QDir>

using ProfileSection = SettingsTest;

TEST_F(ProfileSection, SettingsLiveInTheTestDirectoryNotTheUsersHome) {
    const QString file = TestStore().fileName();
    EXPECT_FALSE(file.startsWith(QDir::homePath() + QStringLiteral("/.config")))
        << file.toStdString();
}

// Every setting is read from an empty store. Right and bottom default to 450, ComplexityLimit to
// 15 and the rest to 0.
TEST_F(ProfileSection, MissingValuesReadAsTheTableDefaults) {
    const CProfileSection profile(kSettingsSection);
    struct Case {
        Setting key;
        int expected;
    };
    for (const Case& c : {Case{Setting::WndPosLeft, 0}, Case{Setting::WndPosTop, 0},
                          Case{Setting::WndPosRight, 450}, Case{Setting::WndPosBottom, 450},
                          Case{Setting::WndPosMaximized, 0}, Case{Setting::CurrLanguage, 0},
                          Case{Setting::AlwaysOnTop, 0}, Case{Setting::DefaultLanguage, 0},
                          Case{Setting::ComplexityLimit, 15}}) {
        // The value starts at -1, which is none of the expected defaults, so a GetInt that left it
        // untouched fails the check instead of passing by chance with 0.
        int value = -1;
        profile.GetInt(c.key, value);
        EXPECT_EQ(value, c.expected) << SettingOf(c.key).name;
    }
    // The text starts as "not read", so the check proves GetString overwrote it with an empty
    // string for a missing key.
    QString text = QStringLiteral("not read");
    profile.GetString(Setting::VisibleColumns, text);
    EXPECT_EQ(text, QString());
    // Reading creates nothing.
    EXPECT_TRUE(TestStore().allKeys().isEmpty());
}

// Walks the whole table in order and fails, printing the name, on the first name already
// collected.
TEST_F(ProfileSection, EveryStoredNameIsInTheTableOnce) {
    QStringList names;
    for (const SettingDef& def : AllSettings()) {
        EXPECT_FALSE(names.contains(QLatin1String(def.name))) << def.name;
        names << QLatin1String(def.name);
    }
    // These samples from the numbered runs and the other keys must be found by name. Exts10 lies
    // one past Exts0..Exts9, so looking it up must give null.
    for (const char* name :
         {"Rec0", "Rec4", "Exts0", "Exts9", "C_Def_Exts", "CPP_Def_Exts", "VB_Def_Exts",
          "PrjShowType", "PrjAutoSort", "ShowFullPath", "ShowGridLines", "ResultsAsList"}) {
        EXPECT_NE(FindSetting(QLatin1String(name)), nullptr) << name;
    }
    EXPECT_EQ(FindSetting(QStringLiteral("Exts10")), nullptr);
}

// Three kinds of hand-edited value are tried. Non-numeric text and 99999999999, which is above the
// int maximum of 2147483647, both fall back to the table default of 450. -12 is a valid int and is
// kept as stored.
TEST_F(ProfileSection, MalformedIntegersReadAsTheDefault) {
    // A hand-edited settings file must not give the window a garbage size.
    Store("WndPosRight", QStringLiteral("wide"));
    Store("WndPosBottom", QStringLiteral("99999999999"));
    Store("WndPosTop", QStringLiteral("-12"));
    const CProfileSection profile(kSettingsSection);
    int right = 0;
    int bottom = 0;
    int top = 0;
    profile.GetInt(Setting::WndPosRight, right);
    profile.GetInt(Setting::WndPosBottom, bottom);
    profile.GetInt(Setting::WndPosTop, top);
    EXPECT_EQ(right, 450);
    EXPECT_EQ(bottom, 450);
    EXPECT_EQ(top, -12);
}

// Writing an empty string after a path replaces the value but keeps the key in the store. The read
// target starts as "x" to prove it was overwritten.
TEST_F(ProfileSection, EmptyStringIsStoredNotDeleted) {
    const CProfileSection profile(kSettingsSection);
    profile.WriteString(Setting::Rec0, QStringLiteral("/p/a.qvd"));
    profile.WriteString(Setting::Rec0, QString());
    QString value = QStringLiteral("x");
    profile.GetString(Setting::Rec0, value);
    EXPECT_EQ(value, QString());
    EXPECT_TRUE(TestStore().contains(QStringLiteral("Settings/Rec0")));
}

// Only Exts0, Exts6 and Exts8 are stored, and every slot starts as "stale". The checks therefore
// show that the missing Exts7 reads as empty instead of keeping its old contents.
TEST_F(ProfileSection, StringListUsesTheDigitNamesAndEmptyEntries) {
    Store("Exts0", QStringLiteral("H;C;CPP"));
    Store("Exts6", QStringLiteral("BAS"));
    Store("Exts8", QStringLiteral("FRM"));
    const CProfileSection profile(kSettingsSection);
    std::array<QString, 10> list;
    list.fill(QStringLiteral("stale"));
    profile.GetStringList(list, Setting::Exts0);
    EXPECT_EQ(list[0], QStringLiteral("H;C;CPP"));
    EXPECT_EQ(list[6], QStringLiteral("BAS"));
    EXPECT_EQ(list[7], QString()); // missing "Exts7"
    EXPECT_EQ(list[8], QStringLiteral("FRM"));

    // Only slot 1 holds text, yet each of Exts0..Exts9 must exist in the store with its value, so
    // empty entries are written rather than skipped.
    std::array<QString, 10> written;
    written[1] = QStringLiteral("HPP;CPP");
    profile.WriteStringList(written, Setting::Exts0);
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("Settings/Exts%1").arg(i);
        EXPECT_TRUE(TestStore().contains(name)) << i;
        EXPECT_EQ(TestStore().value(name).toString(), written[i]) << i;
    }
}

TEST_F(ProfileSection, WindowPosKeepsEdgesWhileMaximized) {
    const CProfileSection profile(kSettingsSection);
    QRect rect;
    // With nothing stored, the edges come back as left 0, top 0, right 450 and bottom 450, which
    // is QRect(0, 0, 450, 450), and the maximized flag comes back as 0.
    EXPECT_EQ(profile.LoadWindowPos(rect), 0);
    EXPECT_EQ(rect, QRect(0, 0, 450, 450));

    // Edges are stored, not sizes: x 10 plus width 600 gives right 610, and y 20 plus height 500
    // gives bottom 520.
    profile.SaveWindowPos(QRect(10, 20, 600, 500), 0);
    EXPECT_EQ(Stored("WndPosLeft").toInt(), 10);
    EXPECT_EQ(Stored("WndPosTop").toInt(), 20);
    EXPECT_EQ(Stored("WndPosRight").toInt(), 610);
    EXPECT_EQ(Stored("WndPosBottom").toInt(), 520);
    EXPECT_EQ(Stored("WndPosMaximized").toInt(), 0);

    // A save with the flag set to 1 stores the flag but keeps the edges of the earlier save.
    // Loading therefore returns the 10, 20, 600 by 500 rectangle with maximized 1.
    profile.SaveWindowPos(QRect(0, 0, 1920, 1080), 1);
    EXPECT_EQ(profile.LoadWindowPos(rect), 1);
    EXPECT_EQ(rect, QRect(10, 20, 600, 500));
}

TEST_F(ProfileSection, NumberedRunsStepThroughTheirDigits) {
    // The recent list and the extension history find their values by
    // stepping from the first key: a key out of place would read another value.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(QLatin1String(SettingOf(NthSetting(Setting::Exts0, i)).name),
                  QStringLiteral("Exts%1").arg(i));
    // The recent list has five entries, Rec0..Rec4.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(QLatin1String(SettingOf(NthSetting(Setting::Rec0, i)).name),
                  QStringLiteral("Rec%1").arg(i));
}
