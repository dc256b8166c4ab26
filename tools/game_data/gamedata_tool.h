#pragma once
// The game-data tool: "System.dat", the fourteen data tables and "Button.dat" from one JSON
// description, and back.
//
// The description:
//   { "codepage": 932,                        (936 for the GB2312 edition; texts are UTF-8 in the JSON)
//     "system": { "appName": "...", "screenWidth": 800, "fontPresets": [[24, 24, 0, 8], ...], ... },
//     "tables": { "BGM.dat": [ { "file": "bgm01.ogg", "loopPoint": -1 }, ... ], ...,
//                 "Button.dat": [ { "id": 52, "x": 10, "ani": "Full.ani" }, ... ] } }
// Fields not listed are zero. A table that is not listed is not written. Any record, "system" or a whole
// table may instead be { "hex": "00ff..." }: exact bytes (a record is padded with zeros to its size; a
// whole member is written as given, for deliberately broken files). Button records go in id order, or
// where their "id" puts them; the list is padded with zero records to the number the loader reads.

#include <map>
#include <string>

namespace gamedata {

using Members = std::map<std::string, std::string>;  // member name -> bytes

// The members described by a JSON text. False with a message on a malformed description.
bool BuildMembers(const std::string& json, Members& members, std::string& error);
// The JSON description of members (the inverse of BuildMembers: building it again gives the same bytes).
bool DumpMembers(const Members& members, int codePage, std::string& json, std::string& error);

// The commands: build GAME.json into OUTDIR; dump OUTDIR as JSON.
bool Build(const std::string& jsonPath, const std::string& outDir, std::string& error);
bool Dump(const std::string& dir, int codePage, std::string& json, std::string& error);

}  // namespace gamedata
