// GTK application shell (in progress).
