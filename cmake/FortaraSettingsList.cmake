# One line per setting: name, type (STRING or INT), default, what it is.
fortara_setting(FORTARA_WINDOW_TITLE STRING "Fortara" "Title of the desktop window")
fortara_setting(FORTARA_HTTP_MAX_BODY_BYTES INT 8388608 "Largest HTTP response body the engine's HTTP client accepts, in bytes")
fortara_setting(FORTARA_HTTP_TIMEOUT_SECONDS INT 30 "Time limit of one HTTP transfer of the engine's HTTP client, connecting included, in seconds")
fortara_setting(FORTARA_GAME_SERVER_HOST STRING "127.0.0.1" "Address the stand-in game server program listens on")
fortara_setting(FORTARA_GAME_SERVER_PORT INT 9933 "Port of the game server")
