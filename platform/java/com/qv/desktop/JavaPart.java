package com.qv.desktop;

import com.qv.desktop.ads.AdMobTags;
import com.qv.desktop.ads.FacebookAdsTags;
import com.qv.desktop.ads.IronSourceTags;
import com.qv.desktop.ads.UnityAdsTags;
import com.qv.facebook.FacebookTags;
import com.qv.notification.NotificationTags;

/** Start-up of the app's Java part on the desktop: installs the handler groups of every tag family. */
public final class JavaPart {
    private static boolean installed;

    private JavaPart() {}

    public static synchronized void install() {
        if (installed) {
            return;
        }
        installed = true;
        // Each group of tags adds its install call here.
        UtilsTags.install();
        FacebookTags.install();
        CrashlyticsTags.install();
        NotificationTags.install();
        AdMobTags.install();
        IronSourceTags.install();
        UnityAdsTags.install();
        FacebookAdsTags.install();
    }
}
