/* The command processor both sides of a ratio run: a static program that
   does nothing, so that neither pays for a shell or a dynamic loader. */
int main(void) { return 0; }
