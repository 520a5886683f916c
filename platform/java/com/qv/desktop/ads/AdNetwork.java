package com.qv.desktop.ads;

import com.qv.core.MessageBridge;
import com.qv.core.TagHandler;
import com.qv.core.TagHandlers;
import com.qv.desktop.UiThread;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.function.BooleanSupplier;

/**
 * The stand-in of one ad network's SDK, shared by the networks' tag groups: per ad (a kind
 * and an id) whether it was created, whether its inner ad object exists, and whether that
 * object is loading, loaded or on screen. How loads and showings end comes from the ad's
 * script (AdScripts). Events go to the library on the simulated UI thread, posted, so never
 * inside the call that caused them; only a failure to show is reported inside the show call,
 * as the plug-ins need it. Each network names its own event tags; an event the network does
 * not have is not sent. Nothing is drawn: a showing writes one line to standard error.
 */
public final class AdNetwork {
    /** The network's tag of an event of an ad, or null when the network has no such event. */
    @FunctionalInterface
    public interface EventTags {
        String tag(String kind, String event, String id);
    }

    public static final String INTERSTITIAL = "interstitial";
    public static final String REWARDED = "rewarded";

    public static final String LOADED = "loaded";
    public static final String FAILED_TO_LOAD = "failedToLoad";
    public static final String FAILED_TO_SHOW = "failedToShow";
    public static final String OPENED = "opened";
    public static final String CLICKED = "clicked";
    public static final String REWARD = "reward";
    public static final String CLOSED = "closed";

    private static final List<AdNetwork> networks = new CopyOnWriteArrayList<>();
    // Raised by every reset: events posted before it are dropped.
    private static volatile long generation;

    private static final class Ad {
        final String kind;
        final String id;
        long inner;  // the number of the inner ad object, 0 while there is none
        boolean loading;
        boolean loaded;
        boolean onScreen;

        Ad(String kind, String id) {
            this.kind = kind;
            this.id = id;
        }
    }

    private final String name;
    private final EventTags events;
    // What a network that keeps state of its own beside its ads forgets at a reset; may be null.
    private final Runnable onReset;
    // Guarded by this.
    private final Map<String, Ad> ads = new HashMap<>();
    private long innerCount;

    public AdNetwork(String name, EventTags events) {
        this(name, events, null);
    }

    /** A network whose own state (SDK-wide readiness, say) the reset clears too. */
    public AdNetwork(String name, EventTags events, Runnable onReset) {
        this.name = name;
        this.events = events;
        this.onReset = onReset;
        networks.add(this);
    }

    public String name() {
        return name;
    }

    /** The network called so, or null. */
    public static AdNetwork named(String name) {
        for (AdNetwork network : networks) {
            if (network.name.equals(name)) {
                return network;
            }
        }
        return null;
    }

    /** Every network forgets its ads; events still pending are dropped. */
    public static void resetAll() {
        generation = generation + 1;
        for (AdNetwork network : networks) {
            synchronized (network) {
                network.ads.clear();
            }
            if (network.onReset != null) {
                network.onReset.run();
            }
        }
    }

    /** Registers the handler of the tag; each call is recorded with its answer. */
    public void tag(String tag, TagHandler handler) {
        TagHandlers.register(tag, message -> recorded(tag, message, handler));
    }

    /** Registers the handler of every tag beginning with the prefix; it receives the rest (the ad's id). */
    public void tagFamily(String prefix, TagHandlers.PrefixHandler handler) {
        TagHandlers.registerPrefix(prefix, (id, message) -> recorded(prefix + id, message,
                m -> handler.handle(id, m)));
    }

    /** Sends the event from the UI thread, as if the SDK had reported it. */
    public static void inject(String tag, String message) {
        long posted = generation;
        UiThread.post(() -> {
            if (posted == generation) {
                deliver(tag, message);
            }
        });
    }

    /**
     * Sends each thread's events, in their order, from two threads of their own that start at
     * once, as an SDK that reports on threads of its own would; returns when both are done.
     */
    public static void injectFromTwoThreads(List<String[]> first, List<String[]> second) throws InterruptedException {
        CountDownLatch start = new CountDownLatch(1);
        Thread[] threads = {eventThread("sdk-events-1", first, start), eventThread("sdk-events-2", second, start)};
        for (Thread t : threads) {
            t.start();
        }
        start.countDown();
        for (Thread t : threads) {
            t.join(TimeUnit.SECONDS.toMillis(30));
        }
    }

    private static Thread eventThread(String name, List<String[]> events, CountDownLatch start) {
        Thread t = new Thread(() -> {
            try {
                start.await();
            } catch (InterruptedException e) {
                return;
            }
            for (String[] event : events) {
                deliver(event[0], event[1]);
            }
        }, name);
        t.setDaemon(true);
        return t;
    }

    /**
     * For a network that keeps its own state: sends the event (null: none) from the UI thread
     * the delay later, unless a reset came first; the change (null: none) runs just before,
     * holding the lock of this network.
     */
    public void post(String tag, String message, long delayMillis, Runnable change) {
        long posted = generation;
        UiThread.postDelayed(() -> {
            synchronized (this) {
                if (posted != generation) {
                    return;
                }
                if (change != null) {
                    change.run();
                }
            }
            deliver(tag, message);
        }, delayMillis);
    }

    /**
     * As post, for state kept beside this network's ads (its views, say): the check runs in
     * place of the change, and the event goes out only when it answers true.
     */
    public void postIf(String tag, String message, long delayMillis, BooleanSupplier check) {
        long posted = generation;
        UiThread.postDelayed(() -> {
            synchronized (this) {
                if (posted != generation || !check.getAsBoolean()) {
                    return;
                }
            }
            deliver(tag, message);
        }, delayMillis);
    }

    /** Sends the event at once, on the calling thread: a failure reported inside the call that caused it. */
    public static void send(String tag, String message) {
        deliver(tag, message);
    }

    /** Creates the ad as its script says; false when refused or when the ad exists already. */
    public boolean create(String kind, String id) {
        if (!AdScripts.of(name, id).create) {
            System.err.println("I/" + name + ": creation of " + kind + " " + id + " refused");
            return false;
        }
        synchronized (this) {
            if (ads.putIfAbsent(key(kind, id), new Ad(kind, id)) == null) {
                return true;
            }
        }
        System.err.println("W/" + name + ": " + kind + " " + id + " exists already; refused");
        return false;
    }

    public synchronized boolean destroy(String kind, String id) {
        return ads.remove(key(kind, id)) != null;
    }

    /** A fresh inner ad object, not loaded, in place of any earlier one; false for an ad never created. */
    public synchronized boolean createInner(String kind, String id) {
        Ad ad = ads.get(key(kind, id));
        if (ad == null) {
            return false;
        }
        fresh(ad, ++innerCount);
        return true;
    }

    public synchronized boolean destroyInner(String kind, String id) {
        Ad ad = ads.get(key(kind, id));
        if (ad == null || ad.inner == 0) {
            return false;
        }
        fresh(ad, 0);
        return true;
    }

    // The ad's inner object becomes the given one (0: none), neither loading, loaded nor shown.
    private static void fresh(Ad ad, long inner) {
        ad.inner = inner;
        ad.loading = false;
        ad.loaded = false;
        ad.onScreen = false;
    }

    public synchronized boolean isLoaded(String kind, String id) {
        Ad ad = ads.get(key(kind, id));
        return ad != null && ad.inner != 0 && ad.loaded && !ad.onScreen;
    }

    /** Starts a load unless one is out or the ad is loaded; its end is posted as the script says. */
    public void load(String kind, String id) {
        AdScript script = AdScripts.of(name, id);
        synchronized (this) {
            Ad ad = ads.get(key(kind, id));
            if (ad == null) {
                System.err.println("W/" + name + ": load of unknown " + kind + " " + id);
                return;
            }
            if (ad.inner == 0) {
                post(ad, FAILED_TO_LOAD, "The ad object does not exist", 0, null);
                return;
            }
            if (ad.loading || ad.loaded) {
                return;
            }
            ad.loading = true;
            long inner = ad.inner;
            switch (script.load) {
                case LOADED:
                    post(ad, LOADED, "", millis(script.loadSeconds), () -> {
                        ad.loading = false;
                        ad.loaded = ad.inner == inner;
                    });
                    break;
                case FAILED:
                    post(ad, FAILED_TO_LOAD, script.loadError, millis(script.loadSeconds), () -> ad.loading = false);
                    break;
                case SILENT:
                    break;
            }
        }
    }

    /**
     * Starts showing the ad as its script says: true when the showing started. A loaded ad
     * leaves the loaded state as it starts; an ad that cannot show reports its failure inside
     * this call.
     */
    public boolean show(String kind, String id) {
        AdScript script = AdScripts.of(name, id);
        Ad failed = null;
        synchronized (this) {
            Ad ad = ads.get(key(kind, id));
            if (ad == null) {
                System.err.println("W/" + name + ": show of unknown " + kind + " " + id);
                return false;
            }
            if (!(ad.inner != 0 && ad.loaded && !ad.onScreen) || script.show == AdScript.Show.FAILS) {
                failed = ad;
            } else if (script.show == AdScript.Show.REFUSED) {
                return false;
            } else {
                ad.loaded = false;
                ad.onScreen = true;
                boolean closes = script.show == AdScript.Show.STARTS;
                System.err.println("I/" + name + ": showing " + kind + " " + id
                        + (closes ? " for " + script.showSeconds + " s" : " until it is closed by hand"));
                post(ad, OPENED, "", 0, null);
                if (script.click) {
                    post(ad, CLICKED, "", 0, null);
                }
                if (closes) {
                    long onScreen = millis(script.showSeconds);
                    if (script.reward) {
                        post(ad, REWARD, "", onScreen, null);
                    }
                    post(ad, CLOSED, "", onScreen, () -> ad.onScreen = false);
                }
                return true;
            }
        }
        System.err.println("I/" + name + ": " + kind + " " + id + " failed to show");
        deliver(events.tag(failed.kind, FAILED_TO_SHOW, failed.id), "");
        return false;
    }

    /** The ad's state as a JSON object {"inner","loaded","loading","on_screen"}, or "" for an unknown ad. */
    public synchronized String state(String kind, String id) {
        Ad ad = ads.get(key(kind, id));
        if (ad == null) {
            return "";
        }
        return "{\"inner\":" + (ad.inner != 0) + ",\"loaded\":" + ad.loaded + ",\"loading\":" + ad.loading
                + ",\"on_screen\":" + ad.onScreen + "}";
    }

    // Posts the event; when it is due, and the ad and the generation are still those of now,
    // the state change runs and the event goes out. Called with the lock held.
    private void post(Ad ad, String event, String message, long delayMillis, Runnable change) {
        String tag = events.tag(ad.kind, event, ad.id);
        if (tag == null && change == null) {
            return;
        }
        long posted = generation;
        String key = key(ad.kind, ad.id);
        UiThread.postDelayed(() -> {
            synchronized (this) {
                if (posted != generation || ads.get(key) != ad) {
                    return;
                }
                if (change != null) {
                    change.run();
                }
            }
            deliver(tag, message);
        }, delayMillis);
    }

    private static void deliver(String tag, String message) {
        if (tag == null) {
            return;
        }
        AdRecord.event(tag, message);
        MessageBridge.callCpp(tag, message);
    }

    private static String recorded(String tag, String message, TagHandler handler) throws Exception {
        AdRecord.Entry entry = AdRecord.call(tag, message);
        String answer = handler.handle(message);
        entry.answered(answer);
        return answer;
    }

    static long millis(double seconds) {
        return Math.round(seconds * 1000.0);
    }

    private static String key(String kind, String id) {
        return kind + '\n' + id;
    }
}
