/* Exits with the width of a pointer in bits. The Windows scripts run it under Wine to learn
 * whether this machine runs Windows programs of its build's architecture at all: a 32-bit one
 * needs a Wine that can start 32-bit programs. */
int main(void) { return (int)(sizeof(void *) * 8); }
