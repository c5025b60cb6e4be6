// The Help topics and the genre and vibe guide tables: counts, order, composed and
// non-ASCII texts, and the search text.

#include "genredata.h"
#include "helptopic.h"
#include "vibedata.h"

#include <QLocale>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Pins the built-in help topics and the genre and vibe tables to known sizes, positions and sample
// texts, so an entry lost, moved or garbled in editing shows up as a failure. The help cases look
// topics up by id and check their grouping, links, parts and search text. The table cases add up
// nested lists and spot-check entries, above all those with accents, commas or Markdown. All of it
// is static content read through static functions, so the cases share no state and need no order;
// a deliberate change of content means changing the numbers here as well.
class TestGuideContent : public QObject
{
    Q_OBJECT
private slots:
    void helpTopicsInGroups()
    {
        const QList<HelpTopic> &all = HelpTopic::all();
        QCOMPARE(all.size(), 15);
        QCOMPARE(all.first().id, u"welcome"_s);
        QCOMPARE(all.last().id, u"shortcuts"_s);
        QStringList titles;
        QList<HelpTopic> flat;
        for (const HelpGroup &group : HelpGroup::all()) {
            titles.append(group.title);
            flat += group.topics;
        }
        QCOMPARE(titles, (QStringList{u"Getting Started"_s, u"Listening"_s, u"Discover"_s, u"Your Library"_s, u"More"_s}));
        // The sizes have to agree before the loop below indexes both lists with one counter. The
        // loop then shows that the groups, joined in order, give the same sequence of ids as the
        // flat list.
        QCOMPARE(flat.size(), all.size());
        QSet<QString> ids;
        for (qsizetype i = 0; i < all.size(); ++i) {
            QCOMPARE(flat.at(i).id, all.at(i).id);
            ids.insert(all.at(i).id);
        }
        // A second pass, since a topic may name a related one that stands later in the list; the
        // set of ids must be complete first.
        for (const HelpTopic &topic : all) {
            for (const QString &related : topic.related)
                QVERIFY2(ids.contains(related), qPrintable(topic.id + u" → "_s + related));
        }
        QVERIFY(!HelpTopic::find(u"dashboard"_s));
        // Ids are matched with case, so the capitalised form finds nothing.
        QVERIFY(!HelpTopic::find(u"Welcome"_s));
        QCOMPARE(HelpTopic::find(u"years"_s)->title, u"Original Years"_s);
        QCOMPARE(HelpTopic::find(u"years"_s)->color, QColor(100, 210, 255));
        QCOMPARE(HelpTopic::find(u"start"_s)->color, QColor(10, 132, 255));
    }

    // Every heading the feature catalogue points to is on its topic's page.
    void partsAsTheTopicsTableSays_data()
    {
        // An empty middle field means a part without a heading, as in "bullets::7". The order of
        // the strings is the order of the parts on the page.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("parts"); // "kind:heading:count"
        QTest::newRow("welcome") << u"welcome"_s
                                 << QStringList{u"about::0"_s, u"bullets:How it works:4"_s, u"bullets:Why use it:9"_s, u"feedback::0"_s};
        QTest::newRow("safety") << u"safety"_s
                                << QStringList{u"bullets:What Tavorin changes:2"_s, u"bullets:In step with Music:2"_s, u"bullets:Backups:2"_s,
                                               u"bullets:Unavailable songs:2"_s, u"bullets:Delete 1\u2605 songs:3"_s};
        QTest::newRow("settings") << u"settings"_s << QStringList{u"bullets::7"_s};
        QTest::newRow("shortcuts") << u"shortcuts"_s
                                   << QStringList{u"keys:Rate and tag:5"_s, u"keys:Play:3"_s, u"keys:Windows and tools:8"_s,
                                                  u"keys:In tool windows:4"_s};
    }
    void partsAsTheTopicsTableSays()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, parts);
        QStringList got;
        // Indexed by the number of HelpPart::Kind, so these names must stay in the order of that
        // enum.
        const QStringList kinds{u"bullets"_s, u"keys"_s, u"about"_s, u"feedback"_s};
        // Held in a local so that the parts stay alive for the whole loop, whatever find returns.
        const HelpTopic topic = *HelpTopic::find(id);
        // Only a keys part is counted by its keys; the other kinds are counted by their items,
        // which is why about and feedback show 0.
        for (const HelpPart &part : topic.parts)
            got.append(kinds.at(int(part.kind)) + u':' + part.heading.value_or(QString()) + u':'
                       + QString::number(part.kind == HelpPart::Kind::keys ? part.keys.size() : part.items.size()));
        QCOMPARE(got, parts);
    }

    void searchText()
    {
        const QString settings = HelpTopic::find(u"settings"_s)->searchText();
        // The two spaces before "genre" come from the empty heading: it is still joined in, with a
        // space on either side.
        QVERIFY(settings.startsWith(u"settings the gear in the toolbar, or ctrl+,.  genre & vibe:"_s)); // empty heading
        const QString shortcuts = HelpTopic::find(u"shortcuts"_s)->searchText();
        QVERIFY(shortcuts.contains(u"rescan your library"_s));
        // What a shortcut does can be searched for, but its keys joined by a space must not be in
        // the text.
        QVERIFY(!shortcuts.contains(u"ctrl r"_s));
        const HelpTopic welcome = *HelpTopic::find(u"welcome"_s);
        // The first part of this topic is the about part, and it adds nothing, not even a space:
        // the summary is followed directly by the heading of the second part.
        QVERIFY(welcome.searchText().startsWith(welcome.title.toLower() + u' ' + welcome.summary.toLower() + u" how it works "_s));
        QVERIFY(welcome.searchText().contains(u"**nothing locked in.**"_s)); // the Markdown stays
    }

    // Both bullets are the fifth of their topic's first part, so a bullet put in ahead of them
    // breaks this case. The 1000 is formatted by the default locale here as in the expected text,
    // so the case does not depend on one grouping sign.
    void composedAndLinkedBullets()
    {
        const QString small = HelpTopic::find(u"start"_s)->parts.first().items.at(4);
        QVERIFY(small.startsWith(u"**Small library?** Under "_s + QLocale().toString(1000) + u" songs, a card"_s));
        QVERIFY(HelpTopic::find(u"crowd"_s)->parts.first().items.at(4).contains(u"[Last.fm](https://www.last.fm)"_s));
    }

    void genreTables()
    {
        QCOMPARE(GenreData::genres().size(), 16);
        // Sub-genres added up over all 16 genres. Only the sum is pinned, so moving one from one
        // genre to another passes.
        qsizetype chips = 0;
        for (const GenreData::Genre &genre : GenreData::genres())
            chips += genre.subs.size();
        QCOMPARE(chips, 114);
        QCOMPARE(GenreData::alternatives().size(), 5);
        QCOMPARE(GenreData::choosing().size(), 6);
        QCOMPARE(GenreData::aims().size(), 5);
        QCOMPARE(GenreData::notes().size(), 6);
        QCOMPARE(GenreData::approach().size(), 5);
        QCOMPARE(GenreData::taxonomy().size(), 35);
        qsizetype strings = 0;
        QSet<QString> distinct;
        QStringList underDreamPop;
        for (const GenreData::Family &family : GenreData::taxonomy()) {
            strings += family.second.size();
            for (const QString &sub : family.second)
                distinct.insert(sub);
            if (family.second.contains(u"Dream Pop"_s))
                underDreamPop.append(family.first);
        }
        // A sub-genre may stand under several families: 445 entries but 427 different names leave
        // 18 repeats. Dream Pop is one of them, listed under Pop and under Indie Rock.
        QCOMPARE(strings, 445);
        QCOMPARE(distinct.size(), 427);
        QCOMPARE(underDreamPop, (QStringList{u"Pop"_s, u"Indie Rock"_s}));
        // Families are reached by position, here and at 21 and 31, so one inserted earlier shifts
        // them. The commas inside the brackets belong to a single entry and must not split it.
        const QStringList &electronic = GenreData::taxonomy().at(11).second;
        QVERIFY(electronic.contains(u"Drum & Bass (Liquid, Jungle, Neurofunk)"_s));
        const QStringList &latin = GenreData::taxonomy().at(21).second;
        QVERIFY(latin.contains(u"Salsa (Dura, Rom\u00e1ntica)"_s));
        QVERIFY(latin.contains(u"MPB (M\u00fasica Popular Brasileira)"_s));
        QVERIFY(latin.contains(u"Norte\u00f1o"_s));
        QVERIFY(GenreData::taxonomy().at(31).second.contains(u"Musique Concr\u00e8te"_s));
        QVERIFY(GenreData::notes().first().startsWith(u"**Alternative, Indie and Experimental**"_s));
    }

    void vibeTables()
    {
        QCOMPARE(VibeData::feel().size(), 8);
        QCOMPARE(VibeData::character().size(), 6);
        QCOMPARE(VibeData::occasion().size(), 6);
        QCOMPARE(VibeData::otherFeel().size(), 16);
        QCOMPARE(VibeData::otherCharacter().size(), 22);
        QCOMPARE(VibeData::otherOccasion().size(), 21);
        QCOMPARE(VibeData::examples().size(), 5);
        QCOMPARE(VibeData::guidelines().size(), 7);
        QCOMPARE(VibeData::distinctions().size(), 9);
        QCOMPARE(VibeData::principles().size(), 6);
        QCOMPARE(VibeData::feelTones(), (QStringList{u"Dark"_s, u"Neutral"_s, u"Bright / Positive"_s}));
        // Nine cells fit three rows under the three tones. The Low row is checked in full, and its
        // cells follow the order of the tones: Melancholic for Dark, Chill for Neutral, Mellow for
        // Bright / Positive.
        int cells = 0;
        for (const VibeData::Row &row : VibeData::feelRows())
            cells += int(row.second.size());
        QCOMPARE(cells, 9);
        QCOMPARE(VibeData::feelRows().at(2), (VibeData::Row{u"Low"_s, {u"Melancholic"_s, u"Chill"_s, u"Mellow"_s}}));
        QCOMPARE(VibeData::feel().at(7).related.first(), u"Mellow"_s);
        QCOMPARE(VibeData::feel().at(7).shortText, u"Calm, mellow, peaceful, soothing"_s);
        // Each example has three lists of tags, and a list may hold more than one: the second list
        // of the fifth example holds two.
        for (const VibeData::Example &example : VibeData::examples())
            QCOMPARE(example.tags.size(), 3);
        QCOMPARE(VibeData::examples().at(4).tags.at(1), (QStringList{u"Dreamy"_s, u"Hypnotic"_s}));
        QCOMPARE(VibeData::distinctions().first().first, u"Feel-good vs Euphoric"_s);
    }
};

// No GUI application is needed even though topics carry a QColor, which is a plain value type.
QTEST_GUILESS_MAIN(TestGuideContent)
#include "tst_guidecontent.moc"
