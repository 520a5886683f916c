// The engine's library-load hook: when the Java runtime loads the library it runs JNI_OnLoad,
// which hands the runtime's native-interface environment to the game's initialisation hook.
// The engine declares the hook; the game defines it.
#pragma once

#include <jni.h>

// Defined by the game: creates its application delegate and keeps the virtual machine.
extern "C" void engineApplicationInit(JNIEnv* env);

