# The build's resources folder: what tools/ generate at build time (stage maps, tile pictures)
# lands here, laid out as the game's Resources folder, beside the authored assets copied in.
set(FORTARA_GENERATED_RESOURCES "${CMAKE_BINARY_DIR}/Resources"
    CACHE INTERNAL "Folder of the resources the build generates")
