package com.qv.desktop.ads;

import com.google.gson.JsonObject;
import com.qv.desktop.JsonText;
import java.util.HashMap;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.function.BooleanSupplier;

/**
 * The view side of one ad network's stand-in: banner and native views per kind and id, each
 * with its top-left corner, size, visibility and loaded state, in the pixels of the phone's
 * screen. A new view sits hidden at (0, 0), not loaded, at the network's default size. Its
 * loads end as the ad's script says (AdScripts), their events posted to the UI thread; a
 * scripted click comes once a loaded view is on screen. The library reaches a view under its
 * tags, prefix + "_" + operation + "_" + id; the test control moves and resizes views as a
 * layout change on the phone would. Nothing is drawn: showing a view writes one line.
 */
public final class AdViews {
    public static final String BANNER = "banner";
    public static final String NATIVE = "native";

    // A phone's standard banner, in pixels.
    static final int DEFAULT_WIDTH = 320;
    static final int DEFAULT_HEIGHT = 50;
    // Far beyond any screen: a larger size is refused.
    static final int MAX_SIDE = 100_000;
    // More than a game places at once: a creation beyond it is refused.
    static final int MAX_VIEWS = 64;

    private static final Map<String, AdViews> byNetwork = new ConcurrentHashMap<>();

    private static final class View {
        final String kind;
        final String id;
        int left;
        int top;
        int width;
        int height;
        boolean visible;
        boolean loading;
        boolean loaded;
        // The network's ad inside the view; a native ad of some networks serves one load.
        boolean inner = true;

        View(String kind, String id, int width, int height) {
            this.kind = kind;
            this.id = id;
            this.width = width;
            this.height = height;
        }

        // The same view with its inner ad gone: empty, no load out.
        View emptied() {
            View empty = new View(kind, id, width, height);
            empty.left = left;
            empty.top = top;
            empty.visible = visible;
            empty.inner = false;
            return empty;
        }
    }

    private final AdNetwork network;
    private final AdNetwork.EventTags events;
    // Guarded by this; taken after the network's lock, never before it.
    private final Map<String, View> views = new HashMap<>();
    private int defaultWidth = DEFAULT_WIDTH;
    private int defaultHeight = DEFAULT_HEIGHT;

    /** The views of the network; their events are named by the tags (kinds BANNER and NATIVE). */
    public AdViews(AdNetwork network, AdNetwork.EventTags events) {
        this.network = network;
        this.events = events;
        byNetwork.put(network.name(), this);
    }

    /** The views of the network called so, or null. */
    public static AdViews of(String network) {
        return byNetwork.get(network);
    }

    /** Forgets every view; new views take the standard size again. */
    public synchronized void reset() {
        views.clear();
        defaultWidth = DEFAULT_WIDTH;
        defaultHeight = DEFAULT_HEIGHT;
    }

    /** Registers the tags of the kind's views: prefix + "_isLoaded_", "_load_", ... + id. */
    public void install(String prefix, String kind) {
        network.tagFamily(prefix + "_isLoaded_", (id, m) -> answer(isLoaded(kind, id)));
        network.tagFamily(prefix + "_load_", (id, m) -> {
            load(kind, id);
            return "";
        });
        network.tagFamily(prefix + "_getPosition_", (id, m) -> position(kind, id));
        network.tagFamily(prefix + "_setPosition_", (id, m) -> answer(setPosition(kind, id, m)));
        network.tagFamily(prefix + "_getSize_", (id, m) -> size(kind, id));
        network.tagFamily(prefix + "_setSize_", (id, m) -> answer(setSize(kind, id, m)));
        network.tagFamily(prefix + "_setVisible_", (id, m) -> answer(setVisible(kind, id, m)));
    }

    /** Creates the view as its script says; false when refused, when it exists or when there are too many. */
    public boolean create(String kind, String id) {
        if (!AdScripts.of(network.name(), id).create) {
            System.err.println("I/" + network.name() + ": creation of " + kind + " " + id + " refused");
            return false;
        }
        synchronized (this) {
            if (views.containsKey(key(kind, id))) {
                System.err.println("W/" + network.name() + ": " + kind + " " + id + " exists already; refused");
                return false;
            }
            if (views.size() >= MAX_VIEWS) {
                System.err.println("W/" + network.name() + ": " + MAX_VIEWS + " views exist; " + kind + " " + id
                        + " refused");
                return false;
            }
            views.put(key(kind, id), new View(kind, id, defaultWidth, defaultHeight));
            return true;
        }
    }

    /**
     * Creates the view of a creation message: {"ad_id","ad_size"} for a banner (every size
     * takes the network's default size), {"ad_id","identifiers","layout_name"} for a native ad;
     * false, with an error line, for any other message.
     */
    public boolean createFromMessage(String kind, String message) {
        boolean banner = kind.equals(BANNER);
        JsonObject o;
        try {
            o = JsonText.parseObject(message);
        } catch (IllegalArgumentException e) {
            o = null;
        }
        String id = o == null ? null : JsonText.string(o, "ad_id");
        if (id == null || !(banner ? wholeNumber(JsonText.number(o, "ad_size")) : nativeLayout(o))) {
            System.err.println("E/" + network.name() + ": a " + kind + " view needs "
                    + (banner ? "{\"ad_id\",\"ad_size\"}" : "{\"ad_id\",\"identifiers\",\"layout_name\"}")
                    + ": " + message);
            return false;
        }
        return create(kind, id);
    }

    /**
     * Drops the inner ad of the view: a load out is forgotten and the view is empty until a new
     * inner ad loads. False for an unknown view or one whose inner ad is gone already.
     */
    public synchronized boolean destroyInner(String kind, String id) {
        View view = find(kind, id, "destroyInternalAd");
        if (view == null || !view.inner) {
            return false;
        }
        // A new object: the events posted for the old inner ad find it gone.
        views.put(key(kind, id), view.emptied());
        return true;
    }

    /** Makes a new inner ad for the view; false for an unknown view or one that has its inner ad. */
    public synchronized boolean createInner(String kind, String id) {
        View view = find(kind, id, "createInternalAd");
        if (view == null || view.inner) {
            return false;
        }
        view.inner = true;
        return true;
    }

    public synchronized boolean destroy(String kind, String id) {
        return views.remove(key(kind, id)) != null;
    }

    public synchronized boolean isLoaded(String kind, String id) {
        View view = views.get(key(kind, id));
        return view != null && view.loaded;
    }

    /**
     * Starts a load unless one is out; a loaded view loads a fresh ad and stays loaded if that
     * fails, as a banner keeps showing its last ad. The end is posted as the script says.
     */
    public void load(String kind, String id) {
        AdScript script = AdScripts.of(network.name(), id);
        synchronized (this) {
            View view = find(kind, id, "load");
            if (view == null || view.loading) {
                return;
            }
            if (!view.inner) {
                System.err.println("W/" + network.name() + ": load of " + kind + " " + id + " without its inner ad");
                return;
            }
            view.loading = true;
            switch (script.load) {
                case LOADED:
                    post(view, AdNetwork.LOADED, "", AdNetwork.millis(script.loadSeconds), () -> {
                        view.loading = false;
                        view.loaded = true;
                        if (view.visible && script.click) {
                            postClick(view);
                        }
                        return true;
                    });
                    break;
                case FAILED:
                    post(view, AdNetwork.FAILED_TO_LOAD, script.loadError, AdNetwork.millis(script.loadSeconds),
                            () -> {
                                view.loading = false;
                                return true;
                            });
                    break;
                case SILENT:
                    break;
            }
        }
    }

    /** The top-left corner as {"x","y"}, or "" for an unknown view. */
    public synchronized String position(String kind, String id) {
        View view = find(kind, id, "getPosition");
        return view == null ? "" : "{\"x\":" + view.left + ",\"y\":" + view.top + "}";
    }

    /** The size as {"height","width"}, or "" for an unknown view. */
    public synchronized String size(String kind, String id) {
        View view = find(kind, id, "getSize");
        return view == null ? "" : "{\"height\":" + view.height + ",\"width\":" + view.width + "}";
    }

    /** Moves the top-left corner to the message's {"x","y"}; false, changing nothing, for anything else. */
    public synchronized boolean setPosition(String kind, String id, String message) {
        View view = find(kind, id, "setPosition");
        int[] corner = view == null ? null : pair(message, "x", "y", Integer.MIN_VALUE, Integer.MAX_VALUE);
        if (corner == null) {
            refused(kind, id, "setPosition", message);
            return false;
        }
        view.left = corner[0];
        view.top = corner[1];
        return true;
    }

    /** Resizes to the message's {"height","width"}; false, changing nothing, for anything else. */
    public synchronized boolean setSize(String kind, String id, String message) {
        View view = find(kind, id, "setSize");
        int[] size = view == null ? null : pair(message, "width", "height", 0, MAX_SIDE);
        if (size == null) {
            refused(kind, id, "setSize", message);
            return false;
        }
        view.width = size[0];
        view.height = size[1];
        return true;
    }

    /** Shows ("true") or hides ("false") the view; false for any other text. */
    public boolean setVisible(String kind, String id, String message) {
        AdScript script = AdScripts.of(network.name(), id);
        synchronized (this) {
            View view = find(kind, id, "setVisible");
            boolean visible = "true".equals(message);
            if (view == null || !(visible || "false".equals(message))) {
                refused(kind, id, "setVisible", message);
                return false;
            }
            boolean shown = visible && !view.visible;
            view.visible = visible;
            if (shown) {
                System.err.println("I/" + network.name() + ": " + kind + " " + id + " shown at (" + view.left + ", "
                        + view.top + "), " + view.width + " x " + view.height + (view.loaded ? "" : ", empty"));
                if (view.loaded && script.click) {
                    postClick(view);
                }
            }
            return true;
        }
    }

    /** For the test control: the network's new views take this size, {"height","width"}. */
    public synchronized void defaultSize(String json) {
        int[] size = pair(json, "width", "height", 0, MAX_SIDE);
        if (size == null) {
            throw new IllegalArgumentException("a view size needs whole \"width\" and \"height\" from 0 to " + MAX_SIDE);
        }
        defaultWidth = size[0];
        defaultHeight = size[1];
    }

    /**
     * For the test control: the members "x", "y", "width" and "height" that the object has
     * become the view's, as a layout change on the phone would; IllegalArgumentException for an
     * unknown view or a member that is not a whole number in range, nothing changed then.
     */
    public synchronized void layout(String kind, String id, String json) {
        View view = views.get(key(kind, id));
        if (view == null) {
            throw new IllegalArgumentException("no " + kind + " " + id);
        }
        JsonObject o = JsonText.parseObject(json);
        int[] values = {view.left, view.top, view.width, view.height};
        String[] keys = {"x", "y", "width", "height"};
        for (int i = 0; i < keys.length; ++i) {
            if (!o.has(keys[i])) {
                continue;
            }
            Integer value = i < 2 ? whole(o, keys[i], Integer.MIN_VALUE, Integer.MAX_VALUE)
                                  : whole(o, keys[i], 0, MAX_SIDE);
            if (value == null) {
                throw new IllegalArgumentException(keys[i] + " must be a whole number in range");
            }
            values[i] = value;
        }
        view.left = values[0];
        view.top = values[1];
        view.width = values[2];
        view.height = values[3];
    }

    /** The view's state as {"height","loaded","loading","visible","width","x","y"}, or "" for an unknown view. */
    public synchronized String state(String kind, String id) {
        View v = views.get(key(kind, id));
        if (v == null) {
            return "";
        }
        return "{\"height\":" + v.height + ",\"loaded\":" + v.loaded + ",\"loading\":" + v.loading + ",\"visible\":"
                + v.visible + ",\"width\":" + v.width + ",\"x\":" + v.left + ",\"y\":" + v.top + "}";
    }

    // A click on the view on screen, posted; it goes out while the view is still loaded and shown.
    private void postClick(View view) {
        post(view, AdNetwork.CLICKED, "", 0, () -> view.visible && view.loaded);
    }

    // Posts the event; when it is due, it goes out if the view is still the one of now and the
    // step, run then with the lock held, answers true.
    private void post(View view, String event, String message, long delayMillis, BooleanSupplier step) {
        String key = key(view.kind, view.id);
        network.postIf(events.tag(view.kind, event, view.id), message, delayMillis, () -> {
            synchronized (this) {
                return views.get(key) == view && step.getAsBoolean();
            }
        });
    }

    // The view, or null with a warning line. Called with the lock held.
    private View find(String kind, String id, String operation) {
        View view = views.get(key(kind, id));
        if (view == null) {
            System.err.println("W/" + network.name() + ": " + operation + " of unknown " + kind + " " + id);
        }
        return view;
    }

    private void refused(String kind, String id, String operation, String message) {
        System.err.println("E/" + network.name() + ": " + operation + " of " + kind + " " + id + " refused: " + message);
    }

    private static boolean wholeNumber(Double value) {
        return value != null && value == Math.rint(value) && Math.abs(value) <= Integer.MAX_VALUE;
    }

    // A layout name and identifiers that are all texts.
    private static boolean nativeLayout(JsonObject o) {
        if (JsonText.string(o, "layout_name") == null || !o.has("identifiers")
                || !o.get("identifiers").isJsonObject()) {
            return false;
        }
        JsonObject identifiers = o.getAsJsonObject("identifiers");
        for (String key : identifiers.keySet()) {
            if (JsonText.string(identifiers, key) == null) {
                return false;
            }
        }
        return true;
    }

    // The two members of the message's object as whole numbers from min to max, or null.
    private static int[] pair(String message, String first, String second, int min, int max) {
        JsonObject o;
        try {
            o = JsonText.parseObject(message);
        } catch (IllegalArgumentException e) {
            return null;
        }
        Integer a = whole(o, first, min, max);
        Integer b = whole(o, second, min, max);
        return a == null || b == null ? null : new int[] {a, b};
    }

    // The member as a whole number from min to max, or null.
    private static Integer whole(JsonObject o, String key, int min, int max) {
        Double value = JsonText.number(o, key);
        if (value == null || value != Math.rint(value) || value < min || value > max) {
            return null;
        }
        return (int) (double) value;
    }

    private static String answer(boolean value) {
        return Boolean.toString(value);
    }

    private static String key(String kind, String id) {
        return kind + '\n' + id;
    }
}
