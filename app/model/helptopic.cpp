/*
 * Composes the built-in help texts as one ordered list of topics and serves them in four ways: the
 * whole list, one topic by its id, the topics cut into titled groups, and a topic's words as
 * lower-case text for searching. The list is built on first request and shared from then on, so
 * its order is a contract. Groups store no ids; they slice the list into consecutive runs by
 * count, and a topic moved, added or removed shifts the slices after it. Topics refer to one
 * another only through id strings, which the compiler can't check.
 */
#include "helptopic.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// The one composed bullet: the song count in the user's digit grouping.
QString smallLibrary()
{
    // QLocale() is the application's default locale, so 1000 comes out as "1,000" under US English
    // and "1.000" under German. The number is formatted while the topics are being built, which
    // happens once; a default locale set after that no longer reaches this sentence. The adjacent
    // literals below are one string: the compiler joins them first, and the single _s at the end
    // applies to the whole. Keep the space at the start of " songs", since the number brings none
    // of its own.
    return u"**Small library?** Under "_s + QLocale().toString(1000)
        + u" songs, a card at the top of Up Next offers \"Grow with Guru\" (Guru Discover finds songs like the ones you "
          u"love; \u22ef \u203a Add to Library keeps them; \"Not Now\" hides the card); an empty library shows how to add "
          u"songs in Music instead."_s;
}

// clang-format off
QList<HelpTopic> buildTopics()
{
    // Order matters here: the section comments mark the borders HelpGroup::all() cuts by count. A
    // topic added under "Listening" needs that group's count raised from 4 to 5, or the topic now
    // seventh, "info", slides into "Discover" and the last one, "shortcuts", falls out of the
    // groups. The strings closing each topic, such as "start" and "filters", are ids of other
    // topics; rename an id and those lists must follow, as nothing checks them at build time. Ids
    // must also stay unique, because find() stops at the first match. Markup such as **bold**,
    // backticks and links is plain text at this point.
    return {
    // Getting Started
    {
        u"welcome"_s, u"Tavorin at a Glance"_s, u"music.note"_s, QColor(255, 55, 95),
        u"The right music for the moment: Tavorin steers Apple Music with your own genres, vibes and ratings, and helps you improve your library as you listen."_s,
        {
            HelpPart::about(),
            HelpPart::bullets(u"How it works"_s,
                {
                 u"Music plays and Tavorin decides what comes next; you do everything in Tavorin (play, skip, volume, search, rate, tag); Music opens by itself and can stay in the background."_s,
                 u"You choose in What to play (genres, vibes, origins, stars, years); Tavorin keeps a rolling list of about 100 matching songs in Music; changes apply from the next song and never cut the playing one."_s,
                 u"The playing song is rated and tagged in This song; everything is saved in Music itself: stars as its rating, tags in its Comments."_s,
                 u"For a first setup, Help › Welcome to Tavorin (or \"Welcome Screen\" at the top of the Help window's sidebar) walks you through it."_s,
                }),
            HelpPart::bullets(u"Why use it"_s,
                {
                 u"**The right music for the moment.** Dinner, a run, a party, a quiet Sunday: pick a few genres and vibes and play from the whole library in seconds."_s,
                 u"**Smart Playlists on the fly.** Every combination of genre, vibe, origin, rating and era one click away, nothing to build."_s,
                 u"**Rediscover your own library.** Forgotten and never-rated songs come back; crowd ratings and vibes help pick the good ones."_s,
                 u"**More like this, in and beyond your library.** Guru Discover, in Apple Music and the own library."_s,
                 u"**See what's in your library.** Counts on every pill and the year histograms."_s,
                 u"**Improve it as you listen.** Rate, tag and fix details while the song plays."_s,
                 u"**Your own way of sorting music.** Own genres, vibes and origins instead of only Apple's labels."_s,
                 u"**Nothing locked in.** Stars, favourites and tags live in Music, work in Music's Smart Playlists and sync to other devices; Tavorin's lists are ordinary playlists that also show on your iPhone."_s,
                 u"**Safe to use.** Every change can be undone, ratings and comments are backed up, no song changes unless you ask."_s,
                }),
            HelpPart::feedback(),
        },
        {u"start"_s, u"filters"_s},
    },
    {
        u"start"_s, u"First Steps"_s, u"play.circle.fill"_s, QColor(10, 132, 255),
        u"Allow Tavorin to control Music, choose what to play, press Start."_s,
        {
            HelpPart::bullets(u"Before you start"_s,
                {
                 u"Tavorin controls Music through the desktop session; while Music cannot be reached, nothing can be played or saved."_s,
                 u"Optional keys, in Settings › Accounts: a free Last.fm key for crowd ratings, Last.fm vibes and part of Guru Discover; your own Anthropic key for vibe suggestions from Claude; everything else works without them; keys are kept in the desktop's keyring."_s,
                 u"Optional: Settings › Library › Song IDs links the songs to Apple Music, so Guru Discover knows which songs you have."_s,
                 u"Apple Music is optional: the own library plays without it; with a subscription Guru Discover can also play new songs and add them to the library, without one they can only be previewed; the Welcome screen (Help menu) shows whether you have one, with Apple's offer if not."_s,
                 smallLibrary(),
                }),
            HelpPart::bullets(u"Start playing"_s,
                {
                 u"Choose in What to play, then click \"▶ Start\" next to the Tavorin name; Tavorin fills a list of about 100 matching songs and Music plays it with its own crossfade; when Music already plays something (a stream, an album), Tavorin waits for that song to end: Start counts down (for example \"In 2:13\"); clicking starts at once, right-click › Cancel Start cancels."_s,
                 u"The same button then shows the status: \"Feeding\", \"Standby\" (Music plays something else; click to take over when that song ends; right-click › Start Fresh for a new list) or \"Retry\" (after an error)."_s,
                 u"\"Resume\": when Music stopped or moved on while Tavorin was closed, Start reads Resume for 12 hours and carries on with the old list (a Guru or review list included) without songs played, skipped or deleted since or now filtered out; right-click › Start Fresh gives a new list; changing a filter turns it back into Start."_s,
                 u"Right-click › Restart (or Song › Restart) builds a new list from the filters and plays it at once."_s,
                }),
            HelpPart::bullets(u"The main window"_s,
                {
                 u"Toolbar: Tavorin's name and status, Search (Ctrl+F), 🔀 Reshuffle, play, pause, skip, progress, 🔊 sound volume, the number of matching songs, ✨ Guru Discover, 👥 Fetch Crowd Rating & Tags, 🪄 Look Up Vibes, ⚙︎ Settings, ▦ the Feature Dashboard (hidden when feature counting is off in Settings › Library) and ? Help."_s,
                 u"Left column: the playing song's artwork with Up Next below."_s,
                 u"This song: rate and tag the playing song."_s,
                 u"What to play: the pills that decide what plays next."_s,
                 u"Status bar at the bottom: what Tavorin is doing, and \"Saved to Music\" after each change."_s,
                }),
        },
        {u"filters"_s, u"queue"_s, u"tagging"_s},
    },
    // Listening
    {
        u"filters"_s, u"What to Play"_s, u"line.3.horizontal.decrease.circle.fill"_s, QColor(48, 209, 88),
        u"Pills choose which songs Tavorin picks. Changes apply from the next song."_s,
        {
            HelpPart::bullets(u"Pills"_s,
                {
                 u"A click cycles a pill through ✓ green include, − red exclude, grey ignore; the number on a pill is how many songs have it."_s,
                 u"Pills are grouped as Genre, Vibe and Origin, followed by Rating."_s,
                }),
            HelpPart::bullets(u"How pills combine"_s,
                {
                 u"Within a group, greens mean any of these (green Pop and Rock plays Pop songs and Rock songs)."_s,
                 u"Across groups, greens mean all of these (green Pop and green Feelgood plays only Pop songs that are Feelgood)."_s,
                 u"Any red excludes a song outright, whatever else it has."_s,
                }),
            HelpPart::bullets(u"Rating, favourites and vibes"_s,
                {
                 u"\"Unrated\" includes songs that only show stars Music derived from an album rating."_s,
                 u"♥ and 👎 next to the stars filter on Music's Favourite and Dislike: green plays only those songs, red leaves them out; red ones still apply while Guru chooses."_s,
                 u"\"No Vibe\" at the end of the Vibe row: green plays songs without a vibe yet (with other green vibes: those or no vibe), red plays only songs that have one."_s,
                }),
            HelpPart::bullets(u"Years"_s,
                {
                 u"\"Released & added\" (click to open) limits by year, with histograms of the library."_s,
                 u"\"Include no year\" keeps songs without a year; the \"None\" button plays only those."_s,
                 u"\"Use original year\" counts remasters and compilations by the year the song first came out (see Original Years)."_s,
                }),
            HelpPart::bullets(u"Whose data: Mine · Crowd · Both"_s,
                {
                 u"\"Mine\": your own ratings and tags."_s,
                 u"\"Crowd\": only songs not rated yet, chosen by crowd stars and by sourced genres and vibes (Apple's genre mapped to the closest of your genres, Last.fm vibes); each song you rate drops out; the \"Unrated\" pill lists songs not researched yet."_s,
                 u"\"Both\": your ratings, and crowd stars where there are none; your is-not marks always win."_s,
                 u"On Crowd or Both the switch turns amber and an amber chip leads the active filters; its × goes back to Mine; hovering each choice shows a reminder."_s,
                }),
            HelpPart::bullets(u"Keep it compact"_s,
                {
                 u"The \"› 22 MORE\" label at the end of a row (22 standing for the number of hidden names) brings out the hidden names; \"‹ SHOW LESS\" puts them away."_s,
                 u"Clicking GENRE, VIBE or ORIGIN folds that row down to its label and the pills in use, which keep filtering; clicking again opens it; This song folds the same way, separately."_s,
                 u"Which names show and in what order is chosen with Edit (see Genres, Vibes and Origins)."_s,
                }),
        },
        {u"names"_s, u"crowd"_s, u"years"_s},
    },
    {
        u"queue"_s, u"Playing and Up Next"_s, u"list.bullet.rectangle.fill"_s, QColor(94, 92, 230),
        u"Tavorin keeps a rolling list in Music. Change what's coming at any time without interrupting the song."_s,
        {
            HelpPart::bullets(u"How the queue works"_s,
                {
                 u"Tavorin plays through two playlists, \"Tavorin 1\" and \"Tavorin 2\", taking turns; they are not to be edited in Music."_s,
                 u"Edits never cut the playing song; when the next song changes, Tavorin fades out about 13 seconds before the end and goes on with the list, otherwise Music simply carries on; Play now applies an edit at once; if Tavorin quits during a fade, Music's volume can stay low and is put back at the next start."_s,
                 u"Tavorin's ⏭ (Ctrl+Alt+N) is to be used rather than Music's own Next: it goes straight to the edited list."_s,
                 u"Quit and come back: Music keeps playing the list while Tavorin is closed; on reopening Tavorin picks up where it left off: a Guru or review list (with its banner), Guru's streamed songs and removed songs come back, and Up Next is the rest of what Music is playing; nothing switches; edits that had not reached Music come back only if the same song still plays."_s,
                 u"Recently heard: songs played or skipped in the last 12 hours, in Tavorin or in Music on any device, go to the back of the queue and play only when nothing fresher matches; the time is set or turned off in Settings › Library › Up Next."_s,
                 u"Music's Continue Playing panel (☰ in Music) always shows what is really coming up."_s,
                }),
            HelpPart::bullets(u"Edit Up Next"_s,
                {
                 u"Drag to reorder; hovering a song shows Play next (↑) and Remove (✕); right-click for more."_s,
                 u"Right-clicking the playing song at the top of Up Next offers Get Info, Open in Apple Music, Copy Apple Music Link, Skip, 1★ & Skip (marks it for Delete 1★ Songs, then plays the next song), Play Rest of Album Next, Guru Discover and the crowd and year look-ups; a streamed song offers Add to Library instead of Get Info."_s,
                 u"Play Album Next (right-click the artwork, an Up Next song or a search result) puts the album at the top of Up Next in track order; when Tavorin is not playing yet it starts with the album and then carries on with the filters."_s,
                 u"🔀 Reshuffle (next to Search) makes a new random Up Next from the filters, after the current song."_s,
                }),
            HelpPart::bullets(u"Find a song"_s,
                {
                 u"Ctrl+F searches the whole library by title, artist or album; a result offers Play next, Play album next, Guru Discover and Get Info."_s,
                 u"In Guru Discover, clicking the Guru star in the top row opens the same search."_s,
                }),
            HelpPart::bullets(u"Review lists"_s,
                {
                 u"Crowd Ratings and Look Up Vibes can send songs to Up Next as a review list: they play in that order after the current song, for rating and tagging, and the filters take over again afterwards."_s,
                }),
        },
        {u"filters"_s, u"tagging"_s, u"guru"_s},
    },
    {
        u"tagging"_s, u"Rating and Tagging"_s, u"tag.fill"_s, QColor(255, 179, 64),
        u"This song shows the playing song: rate it and tag it while it plays. Changes are saved in Music."_s,
        {
            HelpPart::bullets(u"Which song"_s,
                {
                 u"This song shows the playing song."_s,
                 u"Selecting a song in Up Next (or moving with ↑ ↓) rates and tags that one instead (\"Selected song\"); playback is not affected."_s,
                 u"Selecting Now playing, pressing Esc, or waiting for the next song goes back to the playing song."_s,
                }),
            HelpPart::bullets(u"Stars"_s,
                {
                 u"\"★ X · ★★ OK · ★★★ Good · ★★★★ Great · ★★★★★ Awesome\"."_s,
                 u"Hover previews, click sets, clicking the current star again clears it; Ctrl+1 … Ctrl+5 set, Ctrl+0 clears."_s,
                 u"Stars are saved at once; \"Saved to Music\" (or \"Not saved\" with the reason) shows briefly in the status bar."_s,
                }),
            HelpPart::bullets(u"Tags"_s,
                {
                 u"A click cycles a pill through ✓ has it, − is not, untagged."_s,
                 u"A dashed pill is the song's own genre in Music; clicking it marks the song as not that genre."_s,
                 u"Tags are saved to the song's Comments 1.5 seconds after the last click, as `[tags: +Pop; ~Synthpop;]`; other text in Comments is kept; Comments hold at most 255 characters and Tavorin says so rather than cutting anything off."_s,
                 u"In Music, a Smart Playlist rule Comments contains +Pop; finds every song tagged Pop."_s,
                }),
            HelpPart::bullets(u"Pill colours in This song"_s,
                {
                 u"green ✓ the song has it, red − it explicitly is not, dashed: the song's own genre in Music."_s,
                 u"Amber ✨: suggested by Last.fm; a click makes it yours."_s,
                 u"Dashed amber with a wand: suggested by Claude and waiting (hover for the reason); a click makes it yours."_s,
                 u"Purple: a name the song carries that you have hidden from the list."_s,
                }),
            HelpPart::bullets(u"The line under the title"_s,
                {
                 u"\"Crowd ★★★☆☆ 3.6\" is the crowd rating from Last.fm listeners."_s,
                 u"Then Last.fm vibes, and Apple's genre with your closest genre: Change makes it the song's genre, Add keeps your genre and also tags the song with it; weak matches are greyed."_s,
                }),
            HelpPart::bullets(u"Under the artwork"_s,
                {
                 u"♡ Favourite and 👎 Dislike set Music's own flags (one or the other) and shape Apple's recommendations; ⤴︎ Share sends the song with its Apple Music link."_s,
                 u"The pills under the stars: N versions (always shown for a library song: remixes, live takes, remasters, edits; click to play a version next or show it in Music; for a streamed song + Add to Library takes its place), then Vibes (Look Up Vibes with Claude), Crowd (Last.fm crowd rating and tags) and Year (original year from MusicBrainz) for the playing song; right-click Vibes or Crowd to run it as songs play (the playing song and the next 3; a purple or amber outline shows it is on; both off by default); right-click any of the three for the whole album or …for Many Songs to open its bulk window; a green outline marks Versions, a blue outline on Year means the song has no Year; the lines under the pills say what was found, what is waiting or why nothing was, with one action (Fetch Now, Look Up Anyway, Try Again…)."_s,
                 u"The ✨ sparkle button (lower left): Guru Discover from this song."_s,
                 u"A streamed song that is not in the library shows with Apple's artwork and its crowd rating; + Add to Library (the green pill under the stars) adds it; a version you already have is shown first."_s,
                }),
        },
        {u"names"_s, u"info"_s, u"safety"_s},
    },
    {
        u"info"_s, u"Song and Album Info"_s, u"info.circle.fill"_s, QColor(43, 181, 168),
        u"Fix a song's or a whole album's details without leaving Tavorin."_s,
        {
            HelpPart::bullets(u"Get Song Info"_s,
                {
                 u"Right-click the playing artwork, an Up Next song or a search result › Get Song Info."_s,
                 u"Title, artist, album, album artist, composer, genre, year, BPM, track and disc numbers, favourite and your own comment can be edited; Save writes only what changed; Ctrl+Z undoes."_s,
                 u"The tags part of Comments is shown greyed out and kept; tags are edited with the pills."_s,
                }),
            HelpPart::bullets(u"Get Album Info"_s,
                {
                 u"Changes album, album artist, genre and year for every song of the album at once."_s,
                 u"Mixed fields are left alone unless you type in them; the song list shows exactly what will change."_s,
                }),
            HelpPart::bullets(u"Good to know"_s,
                {
                 u"Music may restore catalogue titles for Apple Music songs; genres, comments and ratings stay."_s,
                 u"Open in Apple Music (right-click any song) jumps to the song and its album in Music, to edit it there."_s,
                }),
        },
        {u"tagging"_s, u"safety"_s},
    },
    // Discover
    {
        u"guru"_s, u"Guru Discover"_s, u"sparkles"_s, QColor(191, 90, 242),
        u"Songs like the one playing, from Apple Music and your own library. Preview them, steer the list, then play or save it."_s,
        {
            HelpPart::bullets(u"Open it"_s,
                {
                 u"✨ in the toolbar, the sparkle button on the playing song's artwork (also in the Mini Player), right-click a song › Guru Discover…, or Ctrl+G for the song in This song."_s,
                 u"Right-clicking the sparkle button on the main window's artwork offers Guru Me 25: songs like the playing one with the current Guru settings (the number is the Songs setting), queued after this song in the background, with progress at the bottom of the main window; also there: the button's style, or hiding it (it comes back in Settings › Library)."_s,
                 u"Discover from This (right-click a suggestion, or ⋯) makes that song the seed and searches at once; a new song sent while a list is open does not search yet: the list dims and says which song it is still based on; you adjust the controls and click Discover (↩), or Keep This List to go back to its seed; ticking Always search right away, clicking ⚡ left of the list/grid switch, or Settings › Library › Guru Discover skips this step; the status bar always shows Based on for the list on show."_s,
                 u"The window remembers its size and place; its top row has the Guru star (click it to search the library), Discover from playing (when another song plays) and the transport."_s,
                 u"Under it: the seed's artwork with Search Further and New Picks above its title, the controls on the right in three rows, and the list or grid switch at the top right."_s,
                }),
            HelpPart::bullets(u"Where songs come from"_s,
                {
                 u"Top songs of artists Apple calls similar, songs Last.fm listeners of the seed also play (needs a Last.fm key) and, for My library and Familiar, your own songs by those artists; songs both sources suggest rank higher; without a Last.fm key only Apple is used, which leans to songs you already own, and the footer offers Add Last.fm."_s,
                 u"Round badges on each cover show the source: the Apple logo, fm (Last.fm), a person (same artist), sparkles (More like); a green ✓ with your stars means the song is in the library."_s,
                 u"It works best once Settings › Library › Song IDs has linked the songs to Apple Music."_s,
                }),
            HelpPart::bullets(u"Shape the list"_s,
                {
                 u"Familiarity: My library (only your songs, starts at once), Familiar (half yours, half new songs by known artists), Mix (the default: new songs from known and new artists, plus your songs the sources find), All new (new artists only)."_s,
                 u"Hits, Balanced, Deep cuts; Era (any, or ± years around the seed); Songs: Fill window (the default: as many songs as fit the window, following resizes by adding or removing songs at the end, never reshuffling) or 10 to 100; live versions, remixes and covers are left out unless the seed is one."_s,
                 u"Stars (Any, 3★+, 4★+, 5★) sets the minimum for your own songs; 1–2★ songs are always left out and Any includes unrated ones; artists whose songs you rated 2★ or lower on average (two or more songs) are left out too; the Why these songs pane names them; they can be unticked in Settings › Library (Guru: low-rated artists), or one of their songs rated higher."_s,
                 u"Changing a control updates the list at once; the list is the best matches in random order, never the same artist twice running; the bottom shows the songs found, how many fit the settings and how many are shown; the info button (bottom left, or the chips) opens or closes Why these songs, a pane beside the cards with the full breakdown (every reason songs were left out, the control that brings them back, how many shown songs are new or yours, and from Apple or Last.fm); Pin keeps a song through control changes and New Picks; dragging cards sets the play order."_s,
                }),
            HelpPart::bullets(u"Steer it"_s,
                {
                 u"✕ removes a song and the next-best match takes its place; 📌 pins it; ⋯ › More Like This adds a few like it; Fewer Like This drops that artist; dragging a song onto another moves it there (Queue and Save keep that order; changing an option re-sorts)."_s,
                 u"New Picks keeps pinned songs and replaces the rest with songs not shown yet, without new look-ups."_s,
                 u"Search Further (↩) looks wider with each click (more songs by the same artists, new similar artists, more Last.fm picks, only songs not seen yet); when nothing further turns up, Start Over searches from the top again."_s,
                }),
            HelpPart::bullets(u"Play or keep it"_s,
                {
                 u"Play puts the new songs in a playlist called \"Tavorin Discover\" (replaced each time; your own songs play from the library) and plays it after the current song, the window staying open; Play & Close (Ctrl+↩) does the same and closes the window."_s,
                 u"Songs can be cued one at a time: right-click a suggestion (or ⋯) › Play Next puts it after the current song without replacing what is queued; songs you do not own come from Apple Music through a one-song playlist (\"Tavorin Next …\", removed once played), which takes a few seconds."_s,
                 u"End Guru (Song menu) goes back to the filters."_s,
                 u"Save as Playlist… keeps the list as a new playlist in your Apple Music library: you name it and see the songs, playing time and artists first; your own songs that are not in Apple Music are left out, with their number said."_s,
                 u"Clear empties the list; the seed and settings stay, so Discover starts afresh."_s,
                 u"When Music's setting Add & Delete Playlist Songs (Music › Settings › Advanced) is on, Music also adds the songs to the library: Tavorin warns first and offers to remove them afterwards."_s,
                 u"⋯ › Add to Library on a suggestion adds it straight away, ready to rate and tag; while it plays, + Add to Library under the stars does the same."_s,
                 u"Without Apple Music new songs can be previewed but not played, saved or added: Play and Save are greyed out while the list has songs you do not own, and the footer offers Apple's free trial; My library plays only your songs and always works."_s,
                }),
        },
        {u"queue"_s, u"crowd"_s},
    },
    {
        u"crowd"_s, u"Crowd Ratings"_s, u"person.3.fill"_s, QColor(255, 179, 64),
        u"What Last.fm listeners make of your unrated songs, plus Apple's genre. Kept in Tavorin until you adopt it."_s,
        {
            HelpPart::bullets(u"What you get"_s,
                {
                 u"Crowd rating (★ and a score like 3.6), built only from Last.fm listeners, from how popular the song is within the artist's songs and overall; your own ratings never change it, they only set how many songs get each star."_s,
                 u"Vibes from Last.fm's tags, mapped to your vibe names."_s,
                 u"Apple's genre, mapped to the closest of your genres."_s,
                 u"Needs a free Last.fm key (Settings › Accounts); nothing changes in Music until you adopt something."_s,
                 u"Crowd data comes from [Last.fm](https://www.last.fm); Last.fm ↗ next to it, the ✨ on the crowd line, or right-click › Open on Last.fm opens the song on Last.fm."_s,
                }),
            HelpPart::bullets(u"Fetch"_s,
                {
                 u"One song or album: right-click › Fetch Crowd Rating & Tags (or …for Album)."_s,
                 u"A batch: 👥 in the toolbar or Library › Fetch Crowd Rating & Tags… (Ctrl+Shift+F); the bar at the top chooses the songs (Unrated, Up Next, Filter matches or the whole Library), the batch size and whether to include Apple genre (slower: about 20 albums a minute); the time it will take is shown; Fetch (↩) starts."_s,
                 u"A batch may also fetch some rated songs once (Last.fm only) to measure how well the crowd agrees with you; the bar says when."_s,
                 u"The footer shows progress; fetching continues when the window is closed."_s,
                }),
            HelpPart::bullets(u"The results"_s,
                {
                 u"Show This batch, All fetched, unrated or All fetched; a click on a column sorts."_s,
                 u"Columns: your stars, the crowd's, sourced vibes, Apple's genre → the closest of your genres (amber when it differs from yours), your genre and Last.fm listeners."_s,
                 u"Right-click a song › Adopt Genre makes the closest genre the song's genre; or Open in Apple Music."_s,
                 u"Play (Ctrl+↩) sends the shown or selected songs to Up Next as a review list."_s,
                 u"Crowd vs your ratings (top right) shows how often the crowd's stars match yours."_s,
                }),
            HelpPart::bullets(u"Turn crowd stars into your stars"_s,
                {
                 u"After a fetch a table offers the unrated songs with stars proposed from the crowd score, rounded down (3.6 gives ★★★)."_s,
                 u"You set stars per row, tick some and use Accept Selected (↩) or Skip Selected, or Accept All Remaining; Close leaves the rest unrated."_s,
                 u"Library › Review Crowd Ratings… brings back every unrated song that has a crowd rating."_s,
                }),
            HelpPart::bullets(u"Use it while listening"_s,
                {
                 u"In What to play, Discover and Both use crowd stars and sourced genres and vibes (see What to Play)."_s,
                 u"This song shows the crowd rating, Last.fm vibes and Apple's genre on the line under the title."_s,
                }),
        },
        {u"filters"_s, u"tagging"_s, u"vibes"_s},
    },
    {
        u"vibes"_s, u"Vibes with Claude"_s, u"wand.and.sparkles"_s, QColor(142, 92, 247),
        u"Claude suggests vibes (Feel, Character, Occasion) for songs you choose. You accept or reject each one; nothing is written until you do."_s,
        {
            HelpPart::bullets(u"Before you start"_s,
                {
                 u"Needs your own Anthropic API key (Settings › Accounts); a look-up costs a fraction of a cent per song, about 1¢ more when the song has to be looked up on the web."_s,
                 u"Claude answers from memory first; songs it does not know (most new releases) are researched on the web when Web search is on; it never guesses: an unknown song gets no suggestions; when even a web search found nothing, the line under the pills says so and offers no retry; you tag that song's vibes."_s,
                 u"Sent to Anthropic: title, artist, album, duration and the facts switched on in Settings › Vibe Lookup; never ratings or listening history."_s,
                }),
            HelpPart::bullets(u"Look up a batch"_s,
                {
                 u"Library › Look Up Vibes… (Ctrl+Shift+V); songs are chosen by age (any, released this year or last, added in the last 90 days or year) and rating, both together giving new and highly rated songs; by default only songs without a Vibe tag that were not looked up before."_s,
                 u"Batch size, model (\"Haiku 5.5\", the default and cheapest, or \"Sonnet 5.5\", about 10× the cost) and Web search are picked; the cost is shown before starting; Look Up (↩) runs it."_s,
                }),
            HelpPart::bullets(u"Review suggestions"_s,
                {
                 u"Suggestions appear as pills with confidence: ●● high, ●○ medium; hovering shows Claude's reason."_s,
                 u"Clicking a pill adds it to the song's tags; ✕ rejects it (never suggested again for that song)."_s,
                 u"Or tick songs and use Accept Selected, Reject Selected, Skip Selected (decide later) or Accept All High… (only the ●● ones); Ctrl+Z undoes one song at a time."_s,
                 u"Tabs: This run, Waiting (everything not decided yet), No result (songs that got nothing: Play Next, play as a review list, or make a playlist in Music to tag them by hand), All looked up."_s,
                 u"Right-click a song for Song Info, Album Info, Open in Apple Music or Play Next."_s,
                }),
            HelpPart::bullets(u"While you listen"_s,
                {
                 u"As songs play: the wand in This song (purple = on) or Song › Look Up Vibes as Songs Play; at each song change Tavorin looks up the playing song and the next 3 without a Vibe tag; a streamed song added to the library is looked up once its library copy arrives; Claude's pills show next to the wand (Accept All adds them all) and in the Mini Player."_s,
                 u"One song now: right-click the artwork, the wand or Claude in This song › Look Up Vibes with Claude (or …for Album); it runs at once, even for a song looked up before."_s,
                 u"For new releases, Web search is set to For every unknown song in Settings › Vibe Lookup."_s,
                }),
            HelpPart::bullets(u"Cost and balance"_s,
                {
                 u"Anthropic does not let applications read the credit balance, so you enter it once from Anthropic's billing page: click the balance in the window's top row › Enter…; Tavorin subtracts what each look-up costs."_s,
                 u"A monthly cap (Settings › Vibe Lookup) stops look-ups when it is reached; nothing is lost."_s,
                 u"Test Models… (Settings › Vibe Lookup) compares Claude's vibes with songs you tagged and reports how often it agrees and what it costs; nothing is written."_s,
                }),
        },
        {u"tagging"_s, u"names"_s, u"settings"_s},
    },
    {
        u"years"_s, u"Original Years"_s, u"calendar"_s, QColor(100, 210, 255),
        u"Remasters and compilations carry the year of the reissue. Tavorin can find when a song first came out."_s,
        {
            HelpPart::bullets(u"Find them"_s,
                {
                 u"Library › Find Original Years…, or right-click a song › Find Original Year (or …for Album)."_s,
                 u"Tavorin asks MusicBrainz; song titles and artists are sent there."_s,
                 u"When MusicBrainz is sure, the year is saved: into the song's Year when that is empty, otherwise as `[rel: 1983]` in Comments while the Year stays; when it is less sure, Tavorin asks first."_s,
                 u"The window: choose Songs (Likely remasters, Up Next, Filter matches, Library) and a Batch, then Look Up (↩; about one song a second); the list shows what was found this session; unsure ones are ticked and saved with Save Selected, or played (Ctrl+↩); looking up carries on when the window is closed."_s,
                }),
            HelpPart::bullets(u"Use them"_s,
                {
                 u"In What to play › Released & added, ticking Use original year filters by the year a song first came out."_s,
                 u"The year drifting across the main window's background is the original one when known."_s,
                }),
        },
        {u"filters"_s},
    },
    // Your Library
    {
        u"names"_s, u"Genres, Vibes and Origins"_s, u"square.grid.3x2.fill"_s, QColor(48, 209, 88),
        u"The names on the pills: your library's genres plus starting genres, vibes and origins, and your own."_s,
        {
            HelpPart::bullets(u"Three groups"_s,
                {
                 u"Genre: the genres in the library, plus starting genres and your own."_s,
                 u"Vibe: Feel, Character and Occasion."_s,
                 u"Origin: where the music comes from."_s,
                 u"Genres from the library are read from each song's Genre field; every other name is saved as a tag in the song's Comments."_s,
                 u"Settings › Genre & Vibe has the reference guides behind the starting names."_s,
                }),
            HelpPart::bullets(u"Edit"_s,
                {
                 u"Edit (in What to play) manages the three groups: tick what shows and choose each group's order."_s,
                 u"Orders: A–Z, Popular (most songs first) or Custom (drag names; dragging switches to Custom, and the custom order comes back when it is chosen again); the faint ⇅ A–Z after the last name switches the order in one click."_s,
                 u"Right-click a name › Hide takes it out of the shown list (with › MORE open, hidden ones offer Show)."_s,
                 u"You add your own genres, vibes and origins; 🗑 deletes a name no song uses; names in use can only be hidden; Restore Starting Names brings back deleted starting vibes and origins."_s,
                }),
        },
        {u"filters"_s, u"tagging"_s},
    },
    {
        u"safety"_s, u"Saving, Undo and Backups"_s, u"checkmark.shield.fill"_s, QColor(48, 209, 88),
        u"What Tavorin changes in Music, how to undo it, and how your library stays backed up."_s,
        {
            HelpPart::bullets(u"What Tavorin changes"_s,
                {
                 u"Only stars, Favourite and Dislike, the `[tags: …]` part of Comments, original years (see Original Years) and what you edit in Get Info; it never changes song details or deletes songs on its own."_s,
                 u"Ctrl+Z undoes the last rating, tag or Get Info change; Ctrl+Shift+Z redoes it."_s,
                }),
            HelpPart::bullets(u"In step with Music"_s,
                {
                 u"Ratings, favourites and Comments changed in Music show up in Tavorin by themselves: the playing song at each song change, everything else when you switch back to Tavorin."_s,
                 u"Library › Rescan Library (Ctrl+R) re-reads everything, for example after adding music or changing titles or genres in Music."_s,
                }),
            HelpPart::bullets(u"Backups"_s,
                {
                 u"Before its first change Tavorin backs up every song's rating, favourite and Comments; automatic backups are set in Settings › Library."_s,
                 u"Library › Back Up Library makes one now; Show Backups in Folder opens the folder in the file manager."_s,
                }),
            HelpPart::bullets(u"Unavailable songs"_s,
                {
                 u"Library › Unavailable Songs… lists songs Music can no longer play (removed from Apple Music) or that are unticked; they count on the pills but never play."_s,
                 u"Show in Music leads to one to delete it there; Make Playlist in Music gathers them in \"Tavorin – Unavailable\" to delete in one go."_s,
                }),
            HelpPart::bullets(u"Delete 1★ songs"_s,
                {
                 u"On Tavorin's scale 1★ means \"X - delete?\": rate a song never wanted again 1★ (Ctrl+1), or right-click the playing song › 1★ & Skip; a red 1★ pill in What to play keeps them from coming back."_s,
                 u"Every so often Library › Delete 1★ Songs… lists them all; untick any to keep (select one and click Open in Apple Music, or double-click it, to check it in Music), then Delete N Songs… and confirm; Tavorin first saves the list (title, artist, album) next to its backups; the playing song is never deleted."_s,
                 u"Deleting cannot be undone: backups hold ratings and Comments, not songs; Apple Music and iCloud songs also go from your other devices; song files on this computer stay in the Music folder."_s,
                }),
        },
        {u"tagging"_s, u"settings"_s},
    },
    // More
    {
        u"mini"_s, u"Mini Player and Window"_s, u"pip.fill"_s, QColor(255, 159, 10),
        u"A small strip for the playing song, a slimmer main window, and the moving background."_s,
        {
            HelpPart::bullets(u"Mini Player"_s,
                {
                 u"Window › Mini Player (Ctrl+Alt+M; pressed again goes back): the transport beside the window buttons, rating, the sparkle button, the song's tags and suggestions (Claude's with Accept All; + Genre/Vibe/Origin to add more) and a status line."_s,
                 u"Right-click it for song actions and window options; by default the main window is minimised while it is open; Show both in Settings › Mini Player keeps both."_s,
                }),
            HelpPart::bullets(u"Fold the left column"_s,
                {
                 u"The blue disc next to the Tavorin name (Ctrl+Shift+S) folds the artwork and Up Next into a slim strip; a click on the strip's artwork brings it back."_s,
                }),
            HelpPart::bullets(u"The background"_s,
                {
                 u"The space between the panels shows a slowly flowing blend of the artwork's colours, with the song title and year drifting faintly across."_s,
                 u"Right-click it to turn the animation, title, year or colours on or off, or to make them slower, faster, fainter or brighter; also in View › Animate Background and Settings › Background."_s,
                }),
        },
        {u"settings"_s, u"shortcuts"_s},
    },
    {
        u"settings"_s, u"Settings"_s, u"gearshape.fill"_s, QColor(142, 142, 147),
        u"The gear in the toolbar, or Ctrl+,."_s,
        {
            HelpPart::bullets(std::nullopt,
                {
                 u"Genre & Vibe: the reference guides behind the starting names."_s,
                 u"Mini Player: its options, including whether the main window stays open (Show both)."_s,
                 u"Background: the flowing artwork colours and drifting title and year, and how much the main window dims while a tool window is in front (Off, Low, Medium, High)."_s,
                 u"Library: Up Next (how long recently heard songs wait), automatic backups, picking up changes made in Music, crowd-data and original-year defaults, Song IDs, the Guru button on the artwork, Guru auto-discover (search as soon as a new song is sent), the low-rated artists Guru leaves out, and the Feature Dashboard's counting (on or off, Reset Counts)."_s,
                 u"Vibe Lookup: Claude model, effort, facts sent, suggestions per song, minimum confidence, web search, spending cap and balance; Test Models…"_s,
                 u"Accounts: the Last.fm and Anthropic keys, kept in the desktop's keyring only."_s,
                 u"Log: what Tavorin did with the queue, for troubleshooting."_s,
                }),
        },
        {u"vibes"_s, u"mini"_s, u"safety"_s},
    },
    {
        u"shortcuts"_s, u"Keyboard Shortcuts"_s, u"keyboard.fill"_s, QColor(142, 142, 147),
        u"Everything you do often has a key."_s,
        {
            HelpPart::keyTable(u"Rate and tag"_s,
                {
                 {u"Ctrl 1 … Ctrl 5"_s, u"Rate the song in This song"_s},
                 {u"Ctrl 0"_s, u"Clear its rating"_s},
                 {u"↑ / ↓"_s, u"Move through Up Next to tag the next song"_s},
                 {u"Esc"_s, u"Back to the playing song"_s},
                 {u"Ctrl Z / Ctrl Shift Z"_s, u"Undo / redo, in every window"_s},
                }),
            HelpPart::keyTable(u"Play"_s,
                {
                 {u"Ctrl Alt N"_s, u"Next song (Tavorin's Next)"_s},
                 {u"Ctrl F"_s, u"Search your library"_s},
                 {u"Ctrl G"_s, u"Guru Discover…"_s},
                }),
            HelpPart::keyTable(u"Windows and tools"_s,
                {
                 {u"Ctrl Shift F"_s, u"Fetch Crowd Rating & Tags…"_s},
                 {u"Ctrl Shift V"_s, u"Look Up Vibes…"_s},
                 {u"Ctrl Alt M"_s, u"Mini Player"_s},
                 {u"Ctrl Shift S"_s, u"Fold the left column"_s},
                 {u"Ctrl R"_s, u"Rescan your library"_s},
                 {u"Ctrl ,"_s, u"Settings"_s},
                 {u"F1 / Ctrl ?"_s, u"Help"_s},
                 {u"Ctrl [ / Ctrl ]"_s, u"Previous / next Help topic"_s},
                }),
            HelpPart::keyTable(u"In tool windows"_s,
                {
                 {u"↩"_s, u"Main action: Search Further, Fetch, Look Up, Accept Selected"_s},
                 {u"Ctrl ↩"_s, u"Play the list (and close Guru Discover)"_s},
                 {u"Esc"_s, u"Close Guru Discover or Crowd Ratings"_s},
                 {u"Ctrl W"_s, u"Close the window in front (the main window stays open)"_s},
                }),
        },
        {u"mini"_s},
    },
    };
}
// clang-format on

} // namespace

// Makes a part that holds a list of text lines. The heading is optional so that a list can stand
// without one, as in the "settings" topic, which passes std::nullopt; a plain QString converts to
// the optional by itself. No check is made on the items, so an empty list gives a part with a
// heading alone.
HelpPart HelpPart::bullets(std::optional<QString> heading, QStringList items)
{
    // The values follow the order kind, heading, items, keys, and the closing {} leaves the key
    // table empty. Both arguments were taken by value, so moving them hands over the caller's
    // temporaries without another copy. Kind::bullets needs its qualifier, since the bare name
    // bullets is this function.
    return {Kind::bullets, std::move(heading), std::move(items), {}};
}

// Makes a part that holds rows of two strings: first the keys to press, then what they do. The
// order inside a pair matters, because searchText() reads only the second string; swapped, the
// search would find the key names and miss the descriptions. Unlike bullets(), this one asks for a
// heading.
HelpPart HelpPart::keyTable(QString heading, QList<QPair<QString, QString>> keys)
{
    // The {} in third place is the empty item list, the mirror image of bullets(). A part
    // therefore fills either items or keys, and its kind tells a reader which of the two to look
    // at; setting the wrong kind would make searchText() walk the empty list and lose the text
    // without an error.
    return {Kind::keys, std::move(heading), {}, std::move(keys)};
}

// A part that is a marker only: no heading, no items, no keys. The "welcome" topic puts it first
// among its parts. As it holds no words, it adds nothing to searchText(), so text meant to be
// found by a search has to go into a bullet list or a key table instead.
HelpPart HelpPart::about() { return {Kind::about, std::nullopt, {}, {}}; }

// The same kind of empty marker as about(), told apart by its kind alone. The "welcome" topic
// places it last, after its two bullet lists, and its position in that list is the one thing about
// it that can be changed here.
HelpPart HelpPart::feedback() { return {Kind::feedback, std::nullopt, {}, {}}; }

// Gives out the one shared topic list in display order. The reference stays good until the
// program's statics are torn down, so callers can keep it or point into it without copying. It is
// const because find() and the groups both read from this same list; a change to it would show up
// in one and not in the other, whose slices are copies.
const QList<HelpTopic> &HelpTopic::all()
{
    // A static inside a function is built when control first passes here, and C++ makes that
    // happen once even if two threads arrive together. Building this late also means that
    // smallLibrary() sees the default locale as it is at the first call, not as it was before
    // main() began, so set the locale before help is first asked for. If buildTopics() threw, the
    // next call would try again.
    static const QList<HelpTopic> topics = buildTopics();
    return topics;
}

// Looks a topic up by its id, for instance one taken from another topic's closing list. The result
// is a copy inside an optional, so it does not depend on the shared list, and an unknown id is an
// ordinary answer the caller has to test for before using the value. The copy is cheap, as Qt
// strings and lists share their data until one side is changed.
std::optional<HelpTopic> HelpTopic::find(const QString &id)
{
    // A plain walk from the front is enough for fifteen topics. With the id "guru" it passes
    // "welcome", "start", "filters", "queue", "tagging" and "info" and stops at the seventh topic.
    // The loop variable is a reference, so the topics that don't match are not copied on the way.
    for (const HelpTopic &topic : all()) {
        // The comparison is exact and case-sensitive: "guru" is found, "Guru" is not. Titles are
        // not tried, so "Guru Discover" finds nothing either. Should two topics share an id, the
        // earlier one wins and the later one can't be reached through find(), though it still
        // shows up in all() and in its group.
        if (topic.id == id)
            return topic;
    }
    // Reached when the walk found no match, which includes an empty id, since each topic above has
    // a non-empty one. A misspelt id in a topic's closing list ends up here at run time rather
    // than failing the build.
    return std::nullopt;
}

// Collects the topic's readable words into one lower-case string, so that a search can be a simple
// substring test. Whoever compares must lower-case the query as well: "guru" matches, "Guru"
// can't. Nothing is cached; each call walks the parts again and builds a new string, so a caller
// that searches on each keystroke may want to keep the result. The id, the symbol name and the ids
// of related topics are left out, which keeps a search from matching words that are not part of
// the help text.
QString HelpTopic::searchText() const
{
    // Title and summary go in first, so they count even for a topic whose parts add no text. For
    // "years" the result begins "original years remasters and compilations carry the year of the
    // reissue."
    QStringList pieces{title, summary};
    // Parts are taken in the order they were written in, so the text reads as the topic does. A
    // phrase is found only if it stands unbroken in that order; words from two separate items
    // don't match as one phrase unless they meet at a seam.
    for (const HelpPart &part : parts) {
        // There is no default branch on purpose of coverage: with switch warnings turned on, the
        // compiler can point out a newly added kind that isn't handled here. Without that warning
        // such a part would be passed over at run time, and its text would be missing from the
        // search with no other sign.
        switch (part.kind) {
        // Reads heading and items only. The key table of such a part is empty by the way bullets()
        // builds it, so there is nothing else to gather.
        case HelpPart::Kind::bullets:
            // The heading may be absent, and value_or() turns that into an empty string instead of
            // failing as value() would by throwing. The empty piece still takes part in the join,
            // so the text of "settings" has two spaces between its summary and "genre & vibe:".
            // That does no harm to a search for words, but a phrase running across that gap with a
            // single space would not match.
            pieces.append(part.heading.value_or(QString()));
            // Appends the items one by one, as the argument is itself a string list. They go in as
            // written, markup included: a welcome item becomes "**safe to use.** every change can
            // be undone", so a query for "safe to use. every" misses because the two asterisks
            // stand between. A link contributes its address as well as its label.
            pieces.append(part.items);
            break;
        // Covers the parts made by keyTable(), where the text sits in pairs and the item list is
        // empty, so the rows need a loop of their own instead of one append.
        case HelpPart::Kind::keys:
            // keyTable() sets a heading each time, so the fallback is not needed for the tables
            // built above. It stays necessary for the type, since the field is an optional for
            // both kinds, and it keeps this line valid for a part put together without the
            // factory.
            pieces.append(part.heading.value_or(QString()));
            // Takes just the description of each row. For the pair "Ctrl G" and "Guru Discover…"
            // the text gains "guru discover…", while "ctrl g" is not added. A search for a key
            // combination therefore hits a topic only where its ordinary sentences mention it, and
            // there it is spelt with plus signs, as in "ctrl+g".
            for (const auto &key : part.keys)
                pieces.append(key.second);
            break;
        // The two marker kinds carry no strings, so there is nothing to append. They are named
        // here rather than left out so that the switch stays complete for the kinds this code
        // creates. If one of them is ever given a heading or items, it needs a branch like the
        // ones above before a search can find them.
        case HelpPart::Kind::about:
        case HelpPart::Kind::feedback:
            break;
        }
    }
    // The space between pieces keeps the last word of one from running into the first word of the
    // next: "Rate and tag" and "Rate the song in This song" become "rate and tag rate the song in
    // this song". Lower-casing the joined string once covers all pieces. QString::toLower() does
    // not depend on the user's locale, so a query treated the same way gives the same letters on
    // each system, a Turkish one included.
    return pieces.join(u' ').toLower();
}

// Gives out the topics under their group titles, in the order of the topic list. The groups are
// worked out from HelpTopic::all() by position, so that list is built first if it wasn't already.
// The dependency runs one way only: building the topics must not call this function, or the first
// call would wait on itself. The returned reference is shared and lasts like the one from
// HelpTopic::all().
const QList<HelpGroup> &HelpGroup::all()
{
    // The lambda is called on the spot, by the () after its closing brace, so the list can be
    // filled in steps and still be const afterwards. Being the initialiser of a static, it runs
    // once; later calls skip straight to the return. Each group keeps its own copies of its
    // topics, which share their string data with the originals.
    static const QList<HelpGroup> groups = [] {
        // Each number says how many topics in a row belong to the title beside it. They have to
        // add up to the length of the topic list, here 2 + 4 + 4 + 2 + 3 = 15, and the order of
        // the titles must follow the section comments in buildTopics(). Nothing checks the sum:
        // too small, and the topics at the end belong to no group although find() still returns
        // them; too large, and the last group simply comes out shorter than its number.
        const QList<QPair<QString, int>> sizes = {{u"Getting Started"_s, 2}, {u"Listening"_s, 4}, {u"Discover"_s, 4}, {u"Your Library"_s, 2}, {u"More"_s, 3}};
        QList<HelpGroup> made;
        // Index of the first topic not yet given to a group. It is a qsizetype because that is
        // what Qt 6 lists use for positions, so it goes into mid() without a narrowing conversion.
        qsizetype next = 0;
        // Takes each pair apart into its title and its count by reference, without copying the
        // string. The running index ties the rounds together, so they can't be reordered on their
        // own: swapping two titles in the table hands each of them a different stretch of topics.
        for (const auto &[title, count] : sizes) {
            // mid(next, count) copies the run that starts at next. In the second round next is 2
            // and count is 4, which gives "filters", "queue", "tagging" and "info" for
            // "Listening". If the run reaches past the end, mid() returns what is left, and an
            // empty list when it starts beyond the end, so wrong counts show up as missing topics
            // and not as a crash.
            made.append({title, HelpTopic::all().mid(next, count)});
            // Has to come after the slice, or each group would skip its own topics. The index goes
            // 0, 2, 6, 10, 12 and ends at 15, the number of topics; a different end value means
            // that the counts and the topic list have drifted apart.
            next += count;
        }
        // Leaves the lambda, not the function: the finished list becomes the value of the static,
        // and it is moved or built in place rather than copied.
        return made;
    }();
    return groups;
}
