#pragma once

// The catalogue side of the model: the catalogue identities of the songs (song-ids.json)
// and their finder, the access state of the streaming catalogue and its client. They
// live with the web services; the model reaches them through this header.
#include "applemusicaccess.h"
#include "applemusiccatalog.h"
#include "songidfinder.h"
#include "songidstore.h"

// The index of a song's versions is Discover::versionIndex().
#include "discoverkeys.h"
