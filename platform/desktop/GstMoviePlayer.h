// The movie player of the desktop shell, on the media framework: a playbin
// pipeline whose GTK video sink shows over the player's view in the
// shell's window.
#pragma once

#include <memory>
#include <string>

namespace plat {

class MoviePlayer;

// The factory the shell puts into Env::makeMoviePlayer: a player for the
// file URL, or null (the null player then fails) when the media framework
// does not start or lacks its playbin or GTK video sink, said once.
std::shared_ptr<MoviePlayer> MakeGstMoviePlayer(const std::string& fileUrl);

}  // namespace plat
