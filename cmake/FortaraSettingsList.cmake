# One line per setting: name, type (STRING or INT), default, what it is.
fortara_setting(FORTARA_WINDOW_TITLE STRING "Fortara" "Title of the desktop window")
