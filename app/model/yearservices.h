#pragma once

// Original release years from the recordings database: the client and the batch fetcher
// behind the Find Original Years window live with the web services.
#include "musicbrainz.h"
#include "originalyearfetcher.h"

// How far an original year can be trusted.
using YearConfidence = MusicBrainz::Confidence;
