package com.qv.desktop;

import java.util.concurrent.ExecutionException;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.TimeUnit;

/**
 * The desktop's stand-in for the Android UI thread: one thread with a queue. Posted work
 * runs in the order of posting, delayed work once its delay has passed, each task alone.
 */
public final class UiThread {
    private static volatile Thread thread;
    // Written by the UI thread alone, before each task.
    private static volatile long turn;
    private static final ScheduledThreadPoolExecutor executor = new ScheduledThreadPoolExecutor(1, work -> {
        Thread t = new Thread(work, "ui-thread");
        t.setDaemon(true);
        thread = t;
        return t;
    });

    static {
        executor.setExecuteExistingDelayedTasksAfterShutdownPolicy(false);
        // Start the thread now, so isCurrent() has a thread to compare with.
        executor.prestartCoreThread();
    }

    private UiThread() {}

    /** Whether the calling thread is the UI thread. */
    public static boolean isCurrent() {
        return Thread.currentThread() == thread;
    }

    /**
     * The number of the task the UI thread is running (each task is one turn, numbered from
     * 1), or -1 off the UI thread: two moments with the same number belong to one task.
     */
    public static long turn() {
        return isCurrent() ? turn : -1;
    }

    /** Queues the work behind everything posted before; false when the thread is gone. */
    public static boolean post(Runnable work) {
        return postDelayed(work, 0);
    }

    /** Runs the work once, the delay later (never inside this call). */
    public static boolean postDelayed(Runnable work, long delayMillis) {
        try {
            executor.schedule(() -> runGuarded(work), Math.max(0, delayMillis), TimeUnit.MILLISECONDS);
            return true;
        } catch (RuntimeException e) {
            System.err.println("E/UiThread: cannot post: " + e);
            return false;
        }
    }

    /** Returns when everything posted before, and now due, has run. Not on the UI thread itself. */
    public static void awaitIdle() throws InterruptedException, ExecutionException {
        if (isCurrent()) {
            throw new IllegalStateException("awaitIdle on the UI thread would wait for itself");
        }
        executor.submit(() -> {}).get();
    }

    // A task that throws is logged and the thread goes on with the next one.
    private static void runGuarded(Runnable work) {
        turn = turn + 1;
        try {
            work.run();
        } catch (RuntimeException | Error e) {
            System.err.println("E/UiThread: posted work failed: " + e);
        }
    }
}
