/*
 * Strips a GTK window of its decorations and lays eight invisible grips over its content, so that
 * it can still be resized. Each grip is an event box tied to one row of a constant table, which
 * gives its place, its cursor and the edge it drags. A press on a grip hands the drag to the
 * window manager, and a window-state handler switches the grips off and on.
 */
#include "host/gtk/window_frame.hpp"

namespace vebo {

namespace {

constexpr int kEdge = 4;     // thickness of an edge grip, in logical pixels
constexpr int kCorner = 10;  // side of a corner grip

struct Grip {
    GdkWindowEdge edge;
    GtkAlign halign;
    GtkAlign valign;
    const char* cursor;
};

// Corners last, so they lie above the edges they meet.
const Grip kGrips[] = {
    {GDK_WINDOW_EDGE_NORTH, GTK_ALIGN_FILL, GTK_ALIGN_START, "n-resize"},
    {GDK_WINDOW_EDGE_SOUTH, GTK_ALIGN_FILL, GTK_ALIGN_END, "s-resize"},
    {GDK_WINDOW_EDGE_WEST, GTK_ALIGN_START, GTK_ALIGN_FILL, "w-resize"},
    {GDK_WINDOW_EDGE_EAST, GTK_ALIGN_END, GTK_ALIGN_FILL, "e-resize"},
    {GDK_WINDOW_EDGE_NORTH_WEST, GTK_ALIGN_START, GTK_ALIGN_START, "nw-resize"},
    {GDK_WINDOW_EDGE_NORTH_EAST, GTK_ALIGN_END, GTK_ALIGN_START, "ne-resize"},
    {GDK_WINDOW_EDGE_SOUTH_WEST, GTK_ALIGN_START, GTK_ALIGN_END, "sw-resize"},
    {GDK_WINDOW_EDGE_SOUTH_EAST, GTK_ALIGN_END, GTK_ALIGN_END, "se-resize"},
};

// A double click also sends a GDK_2BUTTON_PRESS, which the type test ignores, so that a drag
// starts from plain presses only. The drag needs root coordinates because the window manager works
// in screen positions.
gboolean on_grip_press(GtkWidget* box, GdkEventButton* event, gpointer data) {
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    const auto* grip = static_cast<const Grip*>(data);
    gtk_window_begin_resize_drag(GTK_WINDOW(gtk_widget_get_toplevel(box)), grip->edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
}

void on_grip_realize(GtkWidget* box, gpointer data) {
    const auto* grip = static_cast<const Grip*>(data);
    GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(box), grip->cursor);
    // The overlay gives each of its children a window of the child's own size.
    gdk_window_set_cursor(gtk_widget_get_window(box), cursor);
    if (cursor) g_object_unref(cursor);
}

// Takes a reference because the signal handlers keep its address: it must be an element of kGrips,
// which outlives the widgets, and not a loop copy.
GtkWidget* make_grip(const Grip& grip) {
    GtkWidget* box = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    gtk_widget_set_halign(box, grip.halign);
    gtk_widget_set_valign(box, grip.valign);
    const bool across = grip.halign == GTK_ALIGN_FILL;
    const bool along = grip.valign == GTK_ALIGN_FILL;
    // FILL on an axis leaves that size to the overlay (-1). The north grip fills across and is 4
    // high, the west grip is 4 wide and fills down, and a corner fills neither and is 10 by 10.
    gtk_widget_set_size_request(box, across ? -1 : (along ? kEdge : kCorner), along ? -1 : (across ? kEdge : kCorner));
    gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(box, "button-press-event", G_CALLBACK(on_grip_press), const_cast<Grip*>(&grip));
    g_signal_connect(box, "realize", G_CALLBACK(on_grip_realize), const_cast<Grip*>(&grip));
    return box;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer overlay) {
    const bool whole_screen =
        (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
    GList* children = gtk_container_get_children(GTK_CONTAINER(overlay));
    for (GList* child = children; child; child = child->next) {
        // Event boxes are taken for grips, so the content itself must be another kind of widget.
        // The child-visible flag is apart from the widget's own visible flag, so a later show-all
        // does not bring the grips back.
        if (GTK_IS_EVENT_BOX(child->data)) gtk_widget_set_child_visible(GTK_WIDGET(child->data), !whole_screen);
    }
    g_list_free(children);
    return FALSE;
}

}  // namespace

void frame_without_decorations(GtkWindow* window, GtkWidget* content) {
    gtk_window_set_decorated(window, FALSE);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), content);
    for (const Grip& grip : kGrips) gtk_overlay_add_overlay(GTK_OVERLAY(overlay), make_grip(grip));
    gtk_container_add(GTK_CONTAINER(window), overlay);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), overlay);
}

}  // namespace vebo
