# One line per setting: name, type (STRING or INT), default, what it is.
fortara_setting(FORTARA_WINDOW_TITLE STRING "Fortara" "Title of the desktop window")
fortara_setting(FORTARA_HTTP_MAX_BODY_BYTES INT 8388608 "Largest HTTP response body the engine's HTTP client accepts, in bytes")
fortara_setting(FORTARA_HTTP_TIMEOUT_SECONDS INT 30 "Time limit of one HTTP transfer of the engine's HTTP client, connecting included, in seconds")
fortara_setting(FORTARA_RELEASE INT 1 "1 in a release build: no developer screens, ad networks out of test mode; 0 in a developer build")
fortara_setting(FORTARA_PACKAGE_NAME STRING "com.velmora.fortara" "Application package id: the maker's and the product's names, reverse-domain")
fortara_setting(FORTARA_FEEDBACK_ADDRESS STRING "feedback@example.com" "Address the feedback mail goes to")
fortara_setting(FORTARA_INSTALL_LINK STRING "https://example.com/fortara/install" "Install page of the full game, opened from the instant-app edition")
fortara_setting(FORTARA_PICTURE_BASE_URL STRING "https://graph.facebook.com" "Scheme and host of the social network's profile-picture endpoint, without a trailing slash")
