/*
 * Supplies the fixed text of a guide to music genres as seven separate read-only tables. Each
 * function builds its table on its first call, keeps it in a local static and returns a reference
 * to that same table from then on. No function calls another or takes input, so they can be called
 * in any order. What ties them together is their wording: the short genre list, the long taxonomy
 * and the advice speak of the same styles, so a change to one table often needs a look at the
 * others.
 */
#include "genredata.h"

using namespace Qt::StringLiterals;

// clang-format off
namespace GenreData {

// The short list: 16 main genres, each with a one-sentence description and five to ten well-known
// subgenres. Its names are not keys into taxonomy(), which divides music differently: "R&B / Soul"
// here is two families there, "Latin" is "Latin Music", and Funk and Disco, subgenres here, are
// families of their own. Code that joins the two tables by name would miss those rows.
const QList<Genre> &genres()
{
    // Being a local static, the table is built when first asked for and not at program start, and
    // the language makes other threads wait until it is complete. Each row gives name, description
    // and subgenres in that order. The first two are both strings, so swapping them would still
    // compile and show the description as the name.
    static const QList<Genre> table = {
        {u"Pop"_s, u"Accessible, melodic, contemporary popular music, built around memorable songs and hooks."_s, {u"Synth-pop"_s, u"Dance-pop"_s, u"Indie Pop"_s, u"Electropop"_s, u"Teen Pop"_s, u"Dream Pop"_s, u"Art Pop"_s}},
        {u"Rock"_s, u"Guitar-driven music, typically with drums, bass and strong song structures."_s, {u"Classic Rock"_s, u"Alternative Rock"_s, u"Indie Rock"_s, u"Hard Rock"_s, u"Progressive Rock"_s, u"Psychedelic Rock"_s, u"Soft Rock"_s, u"Southern Rock"_s}},
        {u"Metal"_s, u"Heavy, amplified music with powerful guitars, drums and often intense vocals."_s, {u"Heavy Metal"_s, u"Thrash Metal"_s, u"Death Metal"_s, u"Black Metal"_s, u"Power Metal"_s, u"Progressive Metal"_s, u"Nu Metal"_s}},
        {u"Punk"_s, u"Raw, energetic music with fast tempos, stripped-down arrangements and rebellious attitude."_s, {u"Punk Rock"_s, u"Pop Punk"_s, u"Post-Punk"_s, u"Hardcore Punk"_s, u"New Wave"_s}},
        {u"Hip-Hop / Rap"_s, u"Rhythm-focused music built on beats, sampling, rapped vocals and lyrical expression."_s, {u"Old School Hip-Hop"_s, u"Boom Bap"_s, u"Trap"_s, u"Gangsta Rap"_s, u"Conscious Hip-Hop"_s, u"Alternative Hip-Hop"_s, u"Drill"_s}},
        {u"R&B / Soul"_s, u"Vocal-led music with expressive performances, grooves and roots in blues, gospel and funk."_s, {u"Contemporary R&B"_s, u"Classic Soul"_s, u"Neo-Soul"_s, u"Motown"_s, u"Quiet Storm"_s, u"Funk"_s, u"New Jack Swing"_s}},
        {u"Electronic / Dance"_s, u"Music made or shaped by electronic instruments, synthesizers, programming and production."_s, {u"House"_s, u"Deep House"_s, u"Techno"_s, u"Trance"_s, u"Drum & Bass"_s, u"Dubstep"_s, u"Ambient"_s, u"Downtempo"_s, u"EDM"_s, u"Disco"_s}},
        {u"Jazz"_s, u"Improvisation, expressive instrumentation, swing and sophisticated harmony."_s, {u"Bebop"_s, u"Smooth Jazz"_s, u"Fusion"_s, u"Swing"_s, u"Big Band"_s, u"Cool Jazz"_s, u"Latin Jazz"_s, u"Vocal Jazz"_s}},
        {u"Blues"_s, u"Emotionally expressive music rooted in blues traditions, chord patterns and vocal styles."_s, {u"Delta Blues"_s, u"Chicago Blues"_s, u"Electric Blues"_s, u"Texas Blues"_s, u"Blues Rock"_s, u"Soul Blues"_s}},
        {u"Country"_s, u"American rural traditions, storytelling, acoustic guitar, fiddle and pedal steel."_s, {u"Traditional Country"_s, u"Country Rock"_s, u"Contemporary Country"_s, u"Outlaw Country"_s, u"Bluegrass"_s, u"Americana"_s, u"Country Pop"_s}},
        {u"Folk"_s, u"Traditional and acoustic music, centred on storytelling, heritage and simple instrumentation."_s, {u"Traditional Folk"_s, u"Contemporary Folk"_s, u"Indie Folk"_s, u"Folk Rock"_s, u"Celtic Folk"_s, u"Singer-Songwriter"_s}},
        {u"Reggae"_s, u"Jamaican music with offbeat rhythms, bass-led grooves and distinctive vocal traditions."_s, {u"Roots Reggae"_s, u"Dub"_s, u"Dancehall"_s, u"Ska"_s, u"Rocksteady"_s, u"Lovers Rock"_s}},
        {u"Latin"_s, u"A broad family influenced by Latin American and Caribbean cultures and rhythms."_s, {u"Salsa"_s, u"Bachata"_s, u"Merengue"_s, u"Reggaeton"_s, u"Latin Pop"_s, u"Bossa Nova"_s, u"Samba"_s, u"Cumbia"_s, u"Latin Jazz"_s}},
        {u"Classical"_s, u"Art music rooted in formal composition, orchestration and established traditions."_s, {u"Baroque"_s, u"Classical Period"_s, u"Romantic"_s, u"Modern Classical"_s, u"Contemporary Classical"_s, u"Opera"_s, u"Chamber Music"_s, u"Orchestral"_s}},
        {u"Gospel / Christian"_s, u"Religious and spiritual expression, often with powerful vocals and uplifting arrangements."_s, {u"Traditional Gospel"_s, u"Contemporary Gospel"_s, u"Christian Rock"_s, u"Contemporary Christian"_s, u"Worship"_s, u"Southern Gospel"_s}},
        {u"World / Traditional"_s, u"Music rooted in specific regional, cultural and traditional practices."_s, {u"African Music"_s, u"Indian Classical"_s, u"Middle Eastern"_s, u"Flamenco"_s, u"Traditional Japanese"_s, u"Traditional African"_s, u"Celtic"_s}},
    };
    // The reference stays valid until the program shuts down. Callers may keep it, but must copy
    // the list before sorting or filtering it, as the table is const.
    return table;
}

// Labels that cut across the main genres, which is why they stand apart from genres(). They still
// turn up elsewhere under the same names: "Singer-Songwriter" is a subgenre of Folk in the short
// list and a family in taxonomy(), and "Soundtrack / Score" is a family there too.
const QList<Pair> &alternatives()
{
    // Example styles, where a row has them, are part of the second string, as in "Indie Rock,
    // Indie Pop, Indie Folk." Singer-Songwriter and Experimental name none, so code can't expect
    // to cut a list of styles out of this text.
    static const QList<Pair> table = {
        {u"Alternative"_s, u"Outside conventional mainstream styles. Alternative Rock, Alternative Pop, Alternative Hip-Hop."_s},
        {u"Indie"_s, u"First independent production and distribution; now also a recognisable aesthetic. Indie Rock, Indie Pop, Indie Folk."_s},
        {u"Singer-Songwriter"_s, u"Centred on an artist's own songwriting and performance, often acoustic or lyrical."_s},
        {u"Experimental"_s, u"Explores unconventional sounds, structures, instruments or production techniques."_s},
        {u"Soundtrack / Score"_s, u"Made for film, television, games and other media. Film Score, Video Game Music, Musical Theatre."_s},
    };
    return table;
}

// Advice for tagging a song, as a short rule and its explanation. The order carries meaning: first
// the dominant style, then a subgenre, then the limits on both. A song that is clearly Deep House
// would get Electronic / Dance by the first rule and Deep House by the second; one with no clear
// style stops after the first.
const QList<Pair> &choosing()
{
    // The last row tells Dance, an occasion, from Dance-pop, a style. That agrees with the other
    // tables, where Dance-pop is listed under Pop and Dance appears only within the name
    // "Electronic / Dance".
    static const QList<Pair> table = {
        {u"Start with the dominant style"_s, u"Choose the genre that best represents the overall sound of the song."_s},
        {u"Use subgenres for precision"_s, u"If a song is clearly a particular style of Rock, Electronic or Jazz, add that subgenre."_s},
        {u"Don't over-classify"_s, u"Not every song needs a subgenre. A broad genre is often enough."_s},
        {u"Allow multiple genres where justified"_s, u"Rock and Country, or Pop and R&B, when both are meaningful influences."_s},
        {u"Classify the music, not the artist"_s, u"Artists release music across genres. Classify each song by its actual sound."_s},
        {u"Keep Genre separate from Vibe"_s, u"Rock is a Genre. Energetic is a Vibe. Dance is an Occasion; Dance-pop is a style."_s},
    };
    return table;
}

// What the classification sets out to do, as plain sentences. There is no heading to go with each
// one, hence a string list here and not the pairs used for the other advice.
const QStringList &aims()
{
    // Mind the commas when editing: two neighbouring literals without one between them are joined
    // by the language into a single string. The list would still compile, one entry shorter and
    // with two sentences run together.
    static const QStringList table = {
        u"Cover the major musical traditions."_s,
        u"Include contemporary and historical styles."_s,
        u"Recognise important regional and cultural influences."_s,
        u"Give enough subgenre detail for meaningful discovery."_s,
        u"Avoid unnecessary distinctions for ordinary library use."_s,
    };
    // The entries carry no bullet or number of their own, so whoever shows them adds that.
    return table;
}

// The long list: 35 families, each with its styles but no description. A style may belong to
// several families: Neo-Soul is under both R&B and Soul, Blues Rock under Rock and Blues, K-pop
// under Pop and East Asian Music. Looking up a family from a style can therefore give more than
// one answer, and a count of styles over all families counts such names more than once.
const QList<Family> &taxonomy()
{
    // Some entries hold their variants in brackets, such as "Techno (Detroit, Minimal, Industrial,
    // Melodic)", and each of these is one string. Splitting on commas would tear it apart, and
    // comparing it with the plain "Techno" of genres() finds no match. Rows differ widely in
    // length, from six styles for Bluegrass to 23 for African Music. Accented names such as
    // "Norteño" need the source to be read as UTF-8.
    static const QList<Family> table = {
        {u"Pop"_s, {u"Mainstream Pop"_s, u"Synth-pop"_s, u"Dance-pop"_s, u"Electropop"_s, u"Indie Pop"_s, u"Dream Pop"_s, u"Art Pop"_s, u"Baroque Pop"_s, u"Chamber Pop"_s, u"Power Pop"_s, u"Sophisti-pop"_s, u"Teen Pop"_s, u"K-pop"_s, u"J-pop"_s, u"Latin Pop"_s, u"Europop"_s, u"Hyperpop"_s, u"Bubblegum Pop"_s, u"Sunshine Pop"_s}},
        {u"Rock"_s, {u"Classic Rock"_s, u"Soft Rock"_s, u"Hard Rock"_s, u"Blues Rock"_s, u"Southern Rock"_s, u"Folk Rock"_s, u"Country Rock"_s, u"Psychedelic Rock"_s, u"Progressive Rock (Symphonic Prog, Krautrock, Neo-Prog)"_s, u"Garage Rock"_s, u"Glam Rock"_s, u"Arena Rock"_s, u"Stoner Rock"_s, u"Surf Rock"_s, u"Instrumental Rock"_s}},
        {u"Alternative Rock"_s, {u"Grunge"_s, u"Britpop"_s, u"Shoegaze"_s, u"Post-Rock"_s, u"Noise Rock"_s, u"Gothic Rock"_s, u"Industrial Rock"_s, u"Math Rock"_s, u"Post-Grunge"_s, u"College Rock"_s, u"Madchester"_s, u"Alternative Metal"_s}},
        {u"Indie Rock"_s, {u"Indie Pop-Rock"_s, u"Lo-fi Indie"_s, u"Jangle Pop"_s, u"Twee Pop"_s, u"Slacker Rock"_s, u"Garage Indie"_s, u"Post-Punk Revival"_s, u"Dream Pop"_s, u"Indie Folk-Rock"_s}},
        {u"Metal"_s, {u"Heavy Metal"_s, u"Thrash Metal"_s, u"Death Metal (Melodic, Technical)"_s, u"Black Metal (Symphonic, Atmospheric)"_s, u"Doom Metal (Stoner, Funeral)"_s, u"Power Metal"_s, u"Progressive Metal"_s, u"Symphonic Metal"_s, u"Gothic Metal"_s, u"Folk Metal"_s, u"Metalcore"_s, u"Deathcore"_s, u"Nu Metal"_s, u"Groove Metal"_s, u"Speed Metal"_s, u"Sludge Metal"_s, u"Industrial Metal"_s, u"Post-Metal"_s}},
        {u"Punk"_s, {u"Punk Rock"_s, u"Pop Punk"_s, u"Hardcore Punk"_s, u"Post-Punk"_s, u"Anarcho-Punk"_s, u"Street Punk"_s, u"Skate Punk"_s, u"Crust Punk"_s, u"Ska Punk"_s, u"Melodic Hardcore"_s, u"Emo"_s, u"Post-Hardcore"_s, u"Riot Grrrl"_s}},
        {u"Hip-Hop / Rap"_s, {u"Old School Hip-Hop"_s, u"Golden Age Hip-Hop"_s, u"Boom Bap"_s, u"Conscious Hip-Hop"_s, u"Alternative Hip-Hop"_s, u"Jazz Rap"_s, u"Gangsta Rap"_s, u"G-Funk"_s, u"Trap"_s, u"Drill (UK, Brooklyn)"_s, u"Cloud Rap"_s, u"Southern Hip-Hop"_s, u"East Coast Rap"_s, u"West Coast Rap"_s, u"Hardcore Hip-Hop"_s, u"Horrorcore"_s, u"Crunk"_s, u"Grime"_s, u"Lo-fi Hip-Hop"_s}},
        {u"R&B"_s, {u"Contemporary R&B"_s, u"Alternative R&B"_s, u"New Jack Swing"_s, u"Quiet Storm"_s, u"Neo-Soul"_s, u"PBR&B"_s, u"Bedroom R&B"_s, u"Contemporary Soul"_s, u"Urban Contemporary"_s}},
        {u"Soul"_s, {u"Classic Soul"_s, u"Motown"_s, u"Southern Soul"_s, u"Northern Soul"_s, u"Philly Soul"_s, u"Memphis Soul"_s, u"Deep Soul"_s, u"Psychedelic Soul"_s, u"Blue-Eyed Soul"_s, u"Neo-Soul"_s, u"Gospel Soul"_s}},
        {u"Funk"_s, {u"P-Funk"_s, u"Jazz-Funk"_s, u"Funk Rock"_s, u"Electro-Funk"_s, u"Boogie"_s, u"Go-Go"_s, u"Funk Metal"_s, u"Minneapolis Sound"_s}},
        {u"Disco"_s, {u"Classic Disco"_s, u"Italo Disco"_s, u"Euro Disco"_s, u"Nu-Disco"_s, u"Space Disco"_s, u"Hi-NRG"_s, u"Disco House"_s, u"Post-Disco"_s}},
        {u"Electronic / Dance"_s, {u"House (Deep, Tech, Progressive, Afro, Soulful, Acid, Chicago, French, Melodic)"_s, u"Techno (Detroit, Minimal, Industrial, Melodic)"_s, u"Trance (Progressive, Uplifting, Psytrance, Goa)"_s, u"EDM"_s, u"Big Room"_s, u"Electro House"_s, u"Future House"_s, u"Bass House"_s, u"Drum & Bass (Liquid, Jungle, Neurofunk)"_s, u"Dubstep (Brostep, Melodic)"_s, u"UK Garage (2-Step, Speed Garage)"_s, u"Breakbeat"_s, u"UK Bass"_s, u"Hardstyle"_s, u"Hardcore Electronic"_s, u"Gabber"_s, u"Electro"_s, u"IDM"_s, u"Glitch"_s, u"Ambient Techno"_s}},
        {u"Ambient / Downtempo"_s, {u"Ambient"_s, u"Dark Ambient"_s, u"Drone"_s, u"Space Ambient"_s, u"New Age Ambient"_s, u"Downtempo"_s, u"Trip-Hop"_s, u"Chillout"_s, u"Lounge"_s, u"Chillwave"_s, u"Balearic"_s, u"Psybient"_s, u"Ambient House"_s, u"Lo-fi"_s, u"Vaporwave"_s}},
        {u"Jazz"_s, {u"Traditional Jazz"_s, u"Dixieland"_s, u"Swing"_s, u"Big Band"_s, u"Bebop"_s, u"Hard Bop"_s, u"Cool Jazz"_s, u"Modal Jazz"_s, u"Free Jazz"_s, u"Avant-Garde Jazz"_s, u"Post-Bop"_s, u"Smooth Jazz"_s, u"Jazz Fusion"_s, u"Jazz-Funk"_s, u"Latin Jazz"_s, u"Vocal Jazz"_s, u"Gypsy Jazz"_s, u"Contemporary Jazz"_s, u"Acid Jazz"_s, u"Nu Jazz"_s}},
        {u"Blues"_s, {u"Delta Blues"_s, u"Chicago Blues"_s, u"Mississippi Blues"_s, u"Texas Blues"_s, u"Piedmont Blues"_s, u"Country Blues"_s, u"Electric Blues"_s, u"Jump Blues"_s, u"West Coast Blues"_s, u"Swamp Blues"_s, u"Blues Rock"_s, u"British Blues"_s, u"Soul Blues"_s}},
        {u"Country"_s, {u"Traditional Country"_s, u"Honky-Tonk"_s, u"Nashville Sound"_s, u"Outlaw Country"_s, u"Country Rock"_s, u"Country Pop"_s, u"Contemporary Country"_s, u"Alternative Country"_s, u"Country Folk"_s, u"Bakersfield Sound"_s, u"Red Dirt"_s, u"Western Swing"_s, u"Americana Country"_s, u"Alt-Country"_s}},
        {u"Bluegrass"_s, {u"Traditional Bluegrass"_s, u"Progressive Bluegrass"_s, u"Newgrass"_s, u"Gospel Bluegrass"_s, u"Contemporary Bluegrass"_s, u"Instrumental Bluegrass"_s}},
        {u"Folk"_s, {u"Traditional Folk"_s, u"Contemporary Folk"_s, u"Indie Folk"_s, u"Folk Rock"_s, u"Folk Pop"_s, u"Celtic Folk"_s, u"English Folk"_s, u"American Folk"_s, u"Nordic Folk"_s, u"Neofolk"_s, u"Protest Folk"_s, u"Acoustic Folk"_s}},
        {u"Singer-Songwriter"_s, {u"Acoustic Singer-Songwriter"_s, u"Contemporary Singer-Songwriter"_s, u"Folk Singer-Songwriter"_s, u"Indie Singer-Songwriter"_s, u"Confessional Songwriting"_s, u"Piano Singer-Songwriter"_s}},
        {u"Americana / Roots"_s, {u"Americana"_s, u"Roots Rock"_s, u"Alt-Country"_s, u"Southern Gothic"_s, u"Swamp Rock"_s, u"Roots Folk"_s, u"American Primitive Guitar"_s, u"Heartland Rock"_s}},
        {u"Reggae"_s, {u"Roots Reggae"_s, u"Dub"_s, u"Dancehall"_s, u"Lovers Rock"_s, u"Rocksteady"_s, u"Ska"_s, u"Early Reggae"_s, u"Digital Dancehall"_s, u"Reggae Fusion"_s, u"Ragga"_s, u"Dub Poetry"_s}},
        {u"Latin Music"_s, {u"Salsa (Dura, Romántica)"_s, u"Bachata"_s, u"Merengue"_s, u"Cumbia"_s, u"Reggaeton"_s, u"Latin Trap"_s, u"Latin Pop"_s, u"Latin Rock"_s, u"Bossa Nova"_s, u"Samba"_s, u"MPB (Música Popular Brasileira)"_s, u"Tango"_s, u"Bolero"_s, u"Ranchera"_s, u"Mariachi"_s, u"Norteño"_s, u"Banda"_s, u"Corridos"_s, u"Son Cubano"_s, u"Flamenco"_s, u"Latin Jazz"_s}},
        {u"African Music"_s, {u"Afrobeats"_s, u"Afrobeat"_s, u"Amapiano"_s, u"Kwaito"_s, u"Mbaqanga"_s, u"Maskandi"_s, u"Highlife"_s, u"Hiplife"_s, u"Soukous"_s, u"Congolese Rumba"_s, u"Ndombolo"_s, u"Mbalax"_s, u"Afro-house"_s, u"Gqom"_s, u"Kuduro"_s, u"Kizomba"_s, u"Semba"_s, u"Makossa"_s, u"Benga"_s, u"Chimurenga"_s, u"Township Jazz"_s, u"Isicathamiya"_s, u"Traditional African Music"_s}},
        {u"Caribbean Music"_s, {u"Dancehall"_s, u"Soca"_s, u"Calypso"_s, u"Zouk"_s, u"Kompa"_s, u"Reggae"_s, u"Ska"_s, u"Rocksteady"_s, u"Mento"_s, u"Bouyon"_s, u"Punta"_s, u"Steelpan"_s, u"Caribbean Gospel"_s}},
        {u"Indian / South Asian Music"_s, {u"Hindustani Classical"_s, u"Carnatic Classical"_s, u"Bollywood"_s, u"Indian Pop"_s, u"Bhangra"_s, u"Punjabi Pop"_s, u"Ghazal"_s, u"Qawwali"_s, u"Sufi Music"_s, u"Indian Folk"_s, u"Filmi Music"_s, u"Indian Fusion"_s}},
        {u"East Asian Music"_s, {u"C-pop"_s, u"Mandopop"_s, u"Cantopop"_s, u"J-pop"_s, u"K-pop"_s, u"Korean R&B"_s, u"Korean Hip-Hop"_s, u"Japanese City Pop"_s, u"Enka"_s, u"Traditional Chinese Music"_s, u"Traditional Japanese Music"_s, u"Anime Soundtracks"_s}},
        {u"Classical"_s, {u"Medieval"_s, u"Renaissance"_s, u"Baroque"_s, u"Classical Period"_s, u"Romantic"_s, u"Impressionist"_s, u"Modern Classical"_s, u"Contemporary Classical"_s, u"Minimalism"_s, u"Neoclassical"_s, u"Chamber Music"_s, u"Orchestral"_s, u"Symphonic"_s, u"Solo Instrumental"_s, u"Choral"_s}},
        {u"Opera / Vocal Classical"_s, {u"Opera"_s, u"Operetta"_s, u"Art Song"_s, u"Lied"_s, u"Sacred Vocal"_s, u"Choral"_s, u"Gregorian Chant"_s, u"A Cappella"_s, u"Classical Crossover"_s}},
        {u"Gospel / Christian"_s, {u"Traditional Gospel"_s, u"Southern Gospel"_s, u"Contemporary Gospel"_s, u"Black Gospel"_s, u"Urban Gospel"_s, u"Christian Rock"_s, u"Christian Pop"_s, u"Contemporary Christian (CCM)"_s, u"Worship"_s, u"Praise & Worship"_s, u"Christian Hip-Hop"_s, u"Christian Metal"_s}},
        {u"Easy Listening / Lounge"_s, {u"Easy Listening"_s, u"Adult Contemporary"_s, u"Traditional Pop"_s, u"Vocal Standards"_s, u"Exotica"_s, u"Lounge"_s, u"Cocktail Jazz"_s, u"Instrumental Pop"_s, u"Light Music"_s, u"Elevator Music"_s}},
        {u"New Age / Spiritual"_s, {u"New Age"_s, u"Meditation Music"_s, u"Healing Music"_s, u"Spiritual Ambient"_s, u"Sacred Music"_s, u"Chanting"_s, u"Devotional Music"_s, u"Yoga Music"_s}},
        {u"Experimental / Avant-Garde"_s, {u"Experimental Music"_s, u"Avant-Garde"_s, u"Noise"_s, u"Sound Art"_s, u"Musique Concrète"_s, u"Free Improvisation"_s, u"Industrial"_s, u"Electroacoustic"_s, u"Glitch"_s, u"Experimental Electronic"_s}},
        {u"Soundtrack / Score"_s, {u"Film Score"_s, u"Film Soundtrack"_s, u"Television Score"_s, u"Video Game Music"_s, u"Anime Soundtrack"_s, u"Musical Theatre"_s, u"Broadway"_s, u"Stage & Screen"_s, u"Trailer Music"_s, u"Orchestral Soundtrack"_s}},
        {u"Spoken Word / Poetry"_s, {u"Spoken Word"_s, u"Poetry"_s, u"Performance Poetry"_s, u"Audio Drama"_s, u"Storytelling"_s, u"Comedy"_s, u"Monologues"_s}},
        {u"Traditional / Regional Music"_s, {u"Celtic"_s, u"Irish Traditional"_s, u"Scottish Traditional"_s, u"English Traditional"_s, u"Nordic Traditional"_s, u"Eastern European Folk"_s, u"Balkan Folk"_s, u"Klezmer"_s, u"Flamenco"_s, u"Fado"_s, u"Greek Traditional"_s, u"Turkish Traditional"_s, u"Middle Eastern Traditional"_s, u"Persian Classical"_s, u"Native American Traditional"_s, u"Indigenous Music"_s, u"Australian Aboriginal Music"_s}},
    };
    // Rows come back in the order written, which is not alphabetical: related families stand
    // together, such as R&B, Soul, Funk and Disco.
    return table;
}

// Remarks that explain how taxonomy() is divided, so they must follow it when it changes. The note
// on R&B, Soul and Funk matches three separate families there, and the one on Electronic / Dance
// holds while House, Techno and Trance are entries of that family; making one of them a family
// would call for new wording.
const QStringList &notes()
{
    // The only table with markup: each string opens with a phrase between double asterisks,
    // Markdown for bold. It has to be shown through something that reads Markdown, or the
    // asterisks appear on screen. The ampersands are bare, as in "R&B", so the text is not
    // ready-made HTML either.
    static const QStringList table = {
        u"**Alternative, Indie and Experimental** can be broad classifications as well as specific styles."_s,
        u"**Electronic / Dance** is a very large family. House, Techno and Trance could each become a main genre in a detailed electronic library."_s,
        u"**African Music** deserves its own major category. Afrobeats, Afrobeat, Amapiano, Kwaito and Maskandi are distinct styles, not interchangeable names."_s,
        u"**R&B, Soul and Funk** share roots but are distinct enough for separate categories."_s,
        u"**Soundtrack / Score** describes purpose or origin rather than style. A soundtrack song can also be Pop, Rock or Classical."_s,
        u"**Singer-Songwriter** is an artist-led approach and can overlap with Folk, Pop and Country."_s,
    };
    return table;
}

// A summary of the method, from main genre to subgenre to several genres, with the same pairs of
// heading and sentence as choosing(). The two overlap: "Multiple genres" and "Don't force
// precision" restate rules given there, so advice changed in one should be changed in the other,
// or the guide contradicts itself.
const QList<Pair> &approach()
{
    // The first two headings, "Genre" and "Subgenre", name the steps themselves, while the rest
    // are rules about them; moving a rule above the steps would break that reading order.
    static const QList<Pair> table = {
        {u"Genre"_s, u"Select the dominant musical family."_s},
        {u"Subgenre"_s, u"Add one or more specific styles where they genuinely improve classification."_s},
        {u"Multiple genres"_s, u"Allow them when a song genuinely crosses musical boundaries."_s},
        {u"Don't force precision"_s, u"A song tagged simply Rock or Pop is perfectly acceptable."_s},
        {u"Keep it extensible"_s, u"Add specialist genres and subgenres as your interests develop."_s},
    };
    return table;
}

} // namespace GenreData
