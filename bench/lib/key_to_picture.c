/* key_to_picture KEY X Y WIDTH HEIGHT [SETTLE_MS [PRESSES [INTERVAL_MS]]]
 *
 * Presses KEY (an X keysym name: Right, 1, ...) through XTest on the display
 * in DISPLAY, PRESSES times (1) INTERVAL_MS apart (100), and reads the screen
 * rectangle X,Y WIDTH x HEIGHT from the X server as fast as it answers until,
 * after the last press, the rectangle has not changed for SETTLE_MS (1500), or
 * 10 s have passed. Prints "FIRST LAST COUNT": the milliseconds from the first
 * press to the first change of the rectangle, from the last press to its last
 * change, and how many different pictures it showed; "-1 -1 0" when it did not
 * change. A measuring tool of the benchmarks, built by them with the C
 * compiler. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* FNV-1a over the rectangle's pixels. */
static uint64_t picture_hash(Display *display, Window root, int x, int y, int w, int h) {
    XImage *image = XGetImage(display, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "the screen cannot be read\n");
        exit(1);
    }
    uint64_t hash = 1469598103934665603ull;
    for (int row = 0; row < h; ++row) {
        const unsigned char *line =
            (const unsigned char *)image->data + row * image->bytes_per_line;
        for (int i = 0; i < w * image->bits_per_pixel / 8; ++i)
            hash = (hash ^ line[i]) * 1099511628211ull;
    }
    XDestroyImage(image);
    return hash;
}

int main(int argc, char **argv) {
    if (argc < 6) {
        fprintf(stderr, "usage: key_to_picture KEY X Y WIDTH HEIGHT [SETTLE_MS [TIMEOUT_MS]]\n");
        return 2;
    }
    const int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
    const double settle = argc > 6 ? atof(argv[6]) : 1500;
    const int presses = argc > 7 ? atoi(argv[7]) : 1;
    const double interval = argc > 8 ? atof(argv[8]) : 100;
    const double timeout = 10000;
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    const KeySym symbol = XStringToKeysym(argv[1]);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (!code) {
        fprintf(stderr, "no key %s\n", argv[1]);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    uint64_t last = picture_hash(display, root, x, y, w, h);
    const double start = now_ms();
    double lastPress = 0;
    int pressed = 0;
    double first = -1, changed = -1;
    int count = 0;
    for (;;) {
        double t = now_ms() - start;
        if (pressed < presses && t >= pressed * interval) {
            XTestFakeKeyEvent(display, code, True, 0);
            XTestFakeKeyEvent(display, code, False, 0);
            XFlush(display);
            lastPress = t;
            ++pressed;
        }
        const uint64_t hash = picture_hash(display, root, x, y, w, h);
        t = now_ms() - start;
        if (hash != last) {
            last = hash;
            if (first < 0)
                first = t;
            changed = t;
            ++count;
        }
        if (pressed == presses && ((count > 0 && t - changed > settle) || t - lastPress > timeout))
            break;
        const struct timespec pause = {0, 500000};
        nanosleep(&pause, NULL);
    }
    printf("%.0f %.0f %d\n", first, count > 0 ? changed - lastPress : -1, count);
    XCloseDisplay(display);
    return 0;
}
