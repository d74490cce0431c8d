#!/usr/bin/python3
# Prints the colour the X screen shows at one point as "R G B": what a user sees there, read
# from the X server rather than asked of the program that drew it.
import sys

import gi

gi.require_version('Gdk', '3.0')
from gi.repository import Gdk  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
pixels = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, 1, 1).get_pixels()
print(*pixels[:3])
