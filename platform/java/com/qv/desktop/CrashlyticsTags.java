package com.qv.desktop;

import com.qv.core.TagHandlers;
import java.io.BufferedWriter;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.nio.file.StandardOpenOption;
import java.util.ArrayDeque;

/**
 * The crash reporter's log ("FirebaseCrashlytics_log"): keeps the latest lines in a ring, as
 * the reporter keeps them for its next report, and answers the empty text. Nothing is printed
 * per line, since breadcrumbs come every frame. When the system property "fortara.crashLog"
 * or, when that is unset, the environment variable FORTARA_CRASH_LOG names a file, each line
 * is appended there too, so a developer can follow a desktop run.
 */
public final class CrashlyticsTags {
    public static final String PROPERTY = "fortara.crashLog";
    public static final String ENVIRONMENT = "FORTARA_CRASH_LOG";

    // About the reporter's own log size: a few hundred of the latest lines.
    private static final int MAX_LINES = 500;
    private static final ArrayDeque<String> lines = new ArrayDeque<>();

    // Opened on the first line; null when no file is named or it cannot be written.
    private static BufferedWriter file;
    private static boolean fileOpened;

    private CrashlyticsTags() {}

    static void install() {
        TagHandlers.register("FirebaseCrashlytics_log", CrashlyticsTags::log);
    }

    /** The lines kept, oldest first. */
    public static String[] lines() {
        synchronized (lines) {
            return lines.toArray(new String[0]);
        }
    }

    public static void clear() {
        synchronized (lines) {
            lines.clear();
        }
    }

    private static String log(String message) {
        String line = message == null ? "" : message;
        synchronized (lines) {
            if (lines.size() == MAX_LINES) {
                lines.removeFirst();
            }
            lines.addLast(line);
            append(line);
        }
        return "";
    }

    // Called under the ring's lock, so lines reach the file in the ring's order.
    private static void append(String line) {
        if (!fileOpened) {
            fileOpened = true;
            file = open();
        }
        if (file == null) {
            return;
        }
        try {
            file.write(line);
            file.newLine();
            file.flush();
        } catch (IOException e) {
            System.err.println("E/Crashlytics: writing the crash log stopped: " + e.getMessage());
            file = null;
        }
    }

    private static BufferedWriter open() {
        String path = System.getProperty(PROPERTY);
        if (path == null) {
            path = System.getenv(ENVIRONMENT);
        }
        if (path == null || path.isEmpty()) {
            return null;
        }
        try {
            return Files.newBufferedWriter(Paths.get(path), StandardCharsets.UTF_8, StandardOpenOption.CREATE,
                    StandardOpenOption.APPEND);
        } catch (IOException | RuntimeException e) {
            System.err.println("E/Crashlytics: cannot append the crash log to " + path + ": " + e.getMessage());
            return null;
        }
    }
}
