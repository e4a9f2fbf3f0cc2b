#pragma once

#include <QString>

// The application title: the executable's file name cut at its first dot, every
// letter after the first in lower case ("QimsPlayer.bin" gives "Qimsplayer").
QString ApplicationTitle(const QString &executablePath);

// The settings file: the executable's path with its extension replaced by ".INI".
// When the executable's folder cannot be written (an installed copy), the same
// file name in $XDG_CONFIG_HOME/qimsplayer/ (default ~/.config/qimsplayer/).
QString SettingsFileName(const QString &executablePath);

// The program's folder for state kept between runs that is not a setting:
// $XDG_STATE_HOME/qimsplayer/ (default ~/.local/state/qimsplayer/), with a trailing
// '/'. A relative $XDG_STATE_HOME is ignored, as the XDG rules ask. Not created here.
QString UserStateFolder();
