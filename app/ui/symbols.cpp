/*
 * Turns symbol names into single characters of the icon font by searching one compile-time table.
 * glyphOf() does the search and reports an unknown name as nullopt; glyph() wraps it for QML,
 * where the result is text, and adds a warning. family() names the font the character has to be
 * drawn in: the code points lie in Unicode's private use area, so another font has no agreed
 * picture for them. The table is constant, so lookups share no changing state and need no order of
 * calls.
 */
#include "symbols.h"

#include "uifonts.h"

#include <QLoggingCategory>

#include <array>
#include <utility>

namespace {

// The macro defines a function lcSymbols() that returns the category; the unnamed namespace keeps
// it private to this source file. The quoted text is the name that logging rules match, so
// changing it detaches any rule written for it. Warnings are on by default in a Qt category, so
// glyph()'s message appears unless a rule turns it off.
Q_LOGGING_CATEGORY(lcSymbols, "com.velstrad.Tavorin.Ui")

struct Entry
{
    // Points to a string literal, which lives as long as the program, so the table owns nothing.
    // Both readers take the bytes as Latin-1: keep names to plain ASCII, because a character saved
    // as two UTF-8 bytes would be read as two characters and not match the name a view passes. The
    // dots carry no meaning for the lookup: "star" and "star.fill" are two unrelated rows.
    const char *symbol;
    // One UTF-16 unit, enough because the rows' values run from 0xe002 to 0xf233. A code point
    // above 0xffff would need two units, and writing one in a row's braces is a narrowing error
    // that stops the build instead of cutting the value. Rows may share a value: "pin" and
    // "pin.fill" are both 0xf10d, so a glyph can't be turned back into one name.
    char16_t codepoint; // Material Icons
};

// Symbol name → Material Icons glyph (its ligature name in the comment).
constexpr std::array table{
    Entry{"checkmark", 0xe5ca},                                   // check
    Entry{"minus", 0xe15b},                                       // remove
    Entry{"sparkles", 0xe65f},                                    // auto_awesome
    Entry{"wand.and.sparkles", 0xe663},                           // auto_fix_high
    Entry{"xmark", 0xe5cd},                                       // close
    Entry{"xmark.circle.fill", 0xe5c9},                           // cancel
    Entry{"checkmark.circle.fill", 0xe86c},                       // check_circle
    Entry{"circle", 0xe836},                                      // radio_button_unchecked
    Entry{"chevron.down", 0xe5cf},                                // expand_more
    Entry{"chevron.right", 0xe5cc},                               // chevron_right
    Entry{"chevron.left", 0xe5cb},                                // chevron_left
    Entry{"star.fill", 0xe838},                                   // star
    Entry{"star", 0xe83a},                                        // star_border
    Entry{"arrow.up.right", 0xf1e1},                              // north_east
    Entry{"magnifyingglass", 0xe8b6},                             // search
    Entry{"arrow.up.arrow.down", 0xe8d5},                         // swap_vert
    Entry{"square.grid.3x2.fill", 0xe8f0},                        // view_module
    Entry{"books.vertical", 0xe02f},                              // library_books
    Entry{"trash", 0xe872},                                       // delete
    Entry{"text.line.first.and.arrowtriangle.forward", 0xe05f},   // playlist_play
    Entry{"square.stack", 0xe019},                                // album
    Entry{"line.3.horizontal", 0xe945},                           // drag_indicator
    Entry{"music.note", 0xe405},                                  // music_note
    Entry{"pause.circle", 0xe036},                                // pause_circle_outline
    // The help topics', the feature catalogue's and the welcome sheet's symbols.
    Entry{"arrow.clockwise", 0xe5d5},                             // refresh
    Entry{"arrow.uturn.backward", 0xe166},                        // undo
    Entry{"checkmark.shield.fill", 0xe8e8},                       // verified_user
    Entry{"clock.arrow.circlepath", 0xe889},                      // history
    Entry{"exclamationmark.icloud", 0xe2c1},                      // cloud_off
    Entry{"gearshape.fill", 0xe8b8},                              // settings
    Entry{"info.circle", 0xe88f},                                 // info_outline
    Entry{"info.circle.fill", 0xe88e},                            // info
    Entry{"keyboard.fill", 0xe312},                               // keyboard
    Entry{"line.3.horizontal.decrease.circle", 0xe152},           // filter_list
    Entry{"line.3.horizontal.decrease.circle.fill", 0xe152},      // filter_list
    Entry{"list.bullet.rectangle.fill", 0xe0ee},                  // list_alt
    Entry{"minus.circle", 0xe15d},                                // remove_circle_outline
    Entry{"minus.square", 0xe909},                                // indeterminate_check_box
    Entry{"music.note.list", 0xe03d},                             // queue_music
    Entry{"person.2", 0xe7fb},                                    // people
    Entry{"person.3.sequence", 0xe7ef},                           // group
    Entry{"pip.fill", 0xe8aa},                                    // picture_in_picture
    Entry{"play.circle", 0xe039},                                 // play_circle_outline
    Entry{"play.circle.fill", 0xe038},                            // play_circle_filled
    Entry{"plus.circle", 0xe148},                                 // add_circle_outline
    Entry{"sidebar.left", 0xe949},                                // vertical_split
    Entry{"speaker.badge.exclamationmark", 0xe1b8},               // graphic_eq
    Entry{"speaker.wave.2", 0xe04d},                              // volume_down
    Entry{"square.grid.3x2", 0xe8f0},                             // view_module
    Entry{"tag.fill", 0xe892},                                    // label
    Entry{"text.badge.plus", 0xe03b},                             // playlist_add
    Entry{"wand.and.rays", 0xe663},                               // auto_fix_high
    Entry{"hand.raised.fill", 0xe925},                            // pan_tool
    Entry{"externaldrive.fill", 0xe1db},                          // storage
    Entry{"slider.horizontal.3", 0xe429},                         // tune
    Entry{"envelope", 0xe0e1},                                    // mail_outline
    Entry{"star.circle.fill", 0xe8d0},                            // stars
    Entry{"checklist", 0xe065},                                   // playlist_add_check
    Entry{"tag", 0xe54e},                                         // local_offer
    Entry{"externaldrive", 0xe161},                               // save
    Entry{"pip", 0xe911},                                         // picture_in_picture_alt
    Entry{"guitars.fill", 0xe030},                                // library_music
    Entry{"waveform.path.ecg", 0xe6e1},                           // show_chart
    Entry{"theatermasks.fill", 0xea66},                           // theater_comedy
    Entry{"arrow.triangle.branch", 0xe0b6},                       // call_split
    Entry{"pencil", 0xe3c9},                                      // edit
    Entry{"icloud", 0xe2c2},                                      // cloud_queue
    Entry{"globe", 0xe80b},                                       // public
    Entry{"calendar", 0xe935},                                    // calendar_today
    Entry{"heart", 0xe87e},                                       // favorite_border
    Entry{"heart.fill", 0xe87d},                                  // favorite
    Entry{"hand.thumbsdown", 0xe9f2},                             // thumb_down_off_alt
    Entry{"hand.thumbsdown.fill", 0xe8db},                        // thumb_down
    Entry{"square.and.arrow.up", 0xe6b8},                         // ios_share
    Entry{"square.stack.3d.up", 0xe53b},                          // layers
    Entry{"plus", 0xe145},                                        // add
    Entry{"pip.enter", 0xe911},                                   // picture_in_picture_alt
    Entry{"play.fill", 0xe037},                                   // play_arrow
    Entry{"pause.fill", 0xe034},                                  // pause
    Entry{"backward.fill", 0xe045},                               // skip_previous
    Entry{"forward.fill", 0xe044},                                // skip_next
    Entry{"speaker.slash.fill", 0xe04f},                          // volume_off
    Entry{"speaker.wave.1.fill", 0xe04d},                         // volume_down: one wave
    Entry{"speaker.wave.2.fill", 0xe050},                         // volume_up: two waves
    Entry{"speaker.wave.3.fill", 0xe050},                         // volume_up (SpeakerSymbol draws the third)
    Entry{"speaker.fill", 0xe04e},                                // volume_mute: no wave
    Entry{"clock", 0xe8b5},                                       // schedule
    Entry{"shuffle", 0xe043},                                     // shuffle
    Entry{"gearshape", 0xe8b8},                                   // settings
    Entry{"square.grid.2x2.fill", 0xe9b0},                        // grid_view
    Entry{"questionmark.circle", 0xe8fd},                         // help_outline
    Entry{"person.3", 0xf233},                                    // groups
    Entry{"exclamationmark.triangle.fill", 0xe002},               // warning
    Entry{"calendar.badge.clock", 0xebcc},                        // calendar_month
    Entry{"info", 0xe88e},                                        // info
    Entry{"exclamationmark", 0xe645},                             // priority_high
    Entry{"menubar.rectangle", 0xe5d2},                           // menu
    Entry{"key", 0xe0da},                                         // vpn_key
    Entry{"xmark.octagon.fill", 0xe99a},                          // dangerous
    Entry{"star.leadinghalf.filled", 0xe839},                     // star_half
    Entry{"chevron.up", 0xe5ce},                                  // expand_less
    Entry{"person.3.fill", 0xf233},                               // groups
    Entry{"key.fill", 0xe73c},                                    // key
    Entry{"arrow.down.circle.fill", 0xf181},                      // arrow_circle_down
    Entry{"arrow.right", 0xe5c8},                                 // arrow_forward
    Entry{"hourglass", 0xe88b},                                   // hourglass_empty
    Entry{"stop.fill", 0xe047},                                   // stop
    Entry{"creditcard", 0xe870},                                  // credit_card
    Entry{"checkmark.seal", 0xef76},                              // verified
    Entry{"person", 0xe7fd},                                      // person
    Entry{"questionmark", 0xe8fd},                                // help_outline
    Entry{"exclamationmark.triangle", 0xf083},                    // warning_amber
    Entry{"pip.exit", 0xe89e},                                    // open_in_new
    Entry{"sparkles.rectangle.stack", 0xe661},                    // auto_awesome_motion
    Entry{"music.note.house", 0xe88a},                            // home (SymbolIcon adds the note)
    Entry{"list.bullet.rectangle", 0xe0ee},                       // list_alt
    Entry{"lock", 0xe897},                                        // lock
    Entry{"arrow.up.to.line", 0xe25a},                            // vertical_align_top
    Entry{"sparkle.magnifyingglass", 0xe8b6},                 // search (SymbolIcon adds the sparkle)
    Entry{"pin", 0xf10d},                                     // push_pin
    Entry{"pin.fill", 0xf10d},                                // push_pin
    Entry{"ellipsis", 0xe5d3},                                // more_horiz
    Entry{"ellipsis.circle", 0xe5d3},                         // more_horiz (SymbolIcon adds the ring)
    Entry{"bolt.fill", 0xea0b},                               // bolt
    Entry{"list.bullet", 0xe241},                             // format_list_bulleted
    Entry{"square.grid.2x2", 0xe9b0},                         // grid_view
    Entry{"number", 0xe9ef},                                  // tag
    Entry{"rectangle.expand.vertical", 0xea16},               // height (SymbolIcon adds the rectangle)
    Entry{"arrow.triangle.2.circlepath", 0xe863},             // autorenew
    Entry{"waveform", 0xe1b8},                                // graphic_eq
    Entry{"apple.logo", 0xea80},                              // apple
    Entry{"person.fill", 0xe7fd},                             // person
    Entry{"checkmark.shield", 0xe8e8},                        // verified_user
    Entry{"arrow.down", 0xe5db},                              // arrow_downward
    Entry{"plus.square.on.square", 0xe02e},                   // library_add
    Entry{"arrow.up.forward.app", 0xe89e},                    // open_in_new
    Entry{"arrow.up.right.square", 0xe89e},                   // open_in_new
    Entry{"checkmark.circle", 0xe92d},                        // check_circle_outline
    Entry{"trash.fill", 0xe872},                                  // delete
    Entry{"exclamationmark.icloud.fill", 0xe2c1},                 // cloud_off
    Entry{"square.stack.3d.up.fill", 0xe53b},                     // layers
};

} // namespace

// Loads the fonts when the singleton is created, so the icon family is there before a view draws
// with it. The cast drops the result, since family() asks for it again. glyphOf() and names() work
// without an instance and load no font.
Symbols::Symbols(QObject *parent) : QObject(parent)
{
    (void)UiFonts::load();
}

// Goes through load() itself, so C++ code can ask before a singleton exists. QML reads it as a
// CONSTANT property, which has no change signal: a binding would keep the old family if the answer
// ever changed.
QString Symbols::family()
{
    return UiFonts::load().icons;
}

// Walks the rows from the top and stops at the first whose name equals the whole text, case
// included. For "plus" it passes "plus.circle", because a prefix isn't a match, and returns the
// character 0xe145; "Plus" runs through to the end and gives nullopt. Row order would matter only
// if a name were entered twice: the first row would win and the second could not be reached.
std::optional<QChar> Symbols::glyphOf(const QString &symbol)
{
    for (const Entry &e : table) {
        if (symbol == QLatin1String(e.symbol))
            return QChar(e.codepoint);
    }
    // Reached for an empty name too, as no row has one. nullopt keeps a missing name apart from a
    // found character, which a null QChar would blur.
    return std::nullopt;
}

// Copies each name into a QString of its own, in table order and without removing repeats, so the
// list has as many items as the table has rows. Each item passed to glyphOf() finds a row, since
// both read the same table as Latin-1. The list is built anew on every call, so keep it when
// looping over it more than once.
QStringList Symbols::names()
{
    QStringList result;
    for (const Entry &e : table)
        result << QString::fromLatin1(e.symbol);
    return result;
}

// Turns both kinds of miss into "", but logs only one of them. "trash" gives a string of length 1
// holding 0xe872; "trash.full" isn't a row, so it logs and gives "".
QString Symbols::glyph(const QString &symbol) const
{
    // An empty name asks for no icon, so it leaves before the lookup; without this test it would
    // reach the warning below, as glyphOf() finds no row for it.
    if (symbol.isEmpty())
        return {};
    if (const auto g = glyphOf(symbol))
        return QString(*g);
    // Runs on each failed call, so a view that asks again logs again. QDebug puts quotes round a
    // QString, which makes stray spaces in the name visible.
    qCWarning(lcSymbols) << "no icon for the symbol" << symbol;
    return {};
}
