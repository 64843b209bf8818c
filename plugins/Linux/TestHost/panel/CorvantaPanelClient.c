/* CorvantaPanelClient: a font-panel client for the tests. It connects to
 * the panel's socket on 127.0.0.1 (argument 1: the port) and runs the lines
 * of its standard input:
 *   <n> <message>   send the message with its NUL, then wait for n messages
 *   <n>             wait for n messages without sending
 * Every message received is printed as "panel: <text>" on its own line; a
 * message that begins with one of the arguments after the port (the
 * notifications that may come at any time) is printed but not counted. A
 * wait that passes 10 s prints
 * "panel: timeout" and the client ends with 1.
 * At the end of input it closes the connection and ends with 0. */
#define _POSIX_C_SOURCE 200809L

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

enum
{
    kWaitMs = 10000,
    kLineBytes = 1 << 20
};

static char* gPending = NULL;
static size_t gPendingLength = 0;
static size_t gPendingCapacity = 0;
static char** gUncounted = NULL;
static int gUncountedCount = 0;

static void Append(char c)
{
    if (gPendingLength + 1 >= gPendingCapacity)
    {
        gPendingCapacity = gPendingCapacity == 0 ? 4096 : gPendingCapacity * 2;
        gPending = realloc(gPending, gPendingCapacity);
        if (gPending == NULL)
            exit(2);
    }
    gPending[gPendingLength++] = c;
}

static int IsUncounted(const char* message)
{
    for (int i = 0; i < gUncountedCount; ++i)
        if (strncmp(message, gUncounted[i], strlen(gUncounted[i])) == 0)
            return 1;
    return 0;
}

/* Receives until count messages have been printed; 0, or -1 on a timeout or
 * a closed connection. */
static int WaitForMessages(int fd, long count)
{
    while (count > 0)
    {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, kWaitMs) <= 0)
        {
            printf("panel: timeout\n");
            return -1;
        }
        char buffer[65536];
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
        {
            printf("panel: closed\n");
            return -1;
        }
        for (ssize_t i = 0; i < n; ++i)
        {
            if (buffer[i] != '\0')
            {
                Append(buffer[i]);
                continue;
            }
            Append('\0');
            printf("panel: %s\n", gPending);
            fflush(stdout);
            if (!IsUncounted(gPending))
                --count;
            gPendingLength = 0;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    gUncounted = argv + 2;
    gUncountedCount = argc - 2;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons((unsigned short)atoi(argv[1]));
    if (fd < 0 || connect(fd, (struct sockaddr*)&address, sizeof(address)) != 0)
    {
        printf("panel: cannot connect\n");
        return 1;
    }
    char* line = malloc(kLineBytes);
    if (line == NULL)
        return 2;
    while (fgets(line, kLineBytes, stdin) != NULL)
    {
        line[strcspn(line, "\n")] = '\0';
        char* message = NULL;
        const long count = strtol(line, &message, 10);
        while (*message == ' ')
            ++message;
        if (*message != '\0' && send(fd, message, strlen(message) + 1, MSG_NOSIGNAL) < 0)
            return 1;
        if (WaitForMessages(fd, count) != 0)
            return 1;
    }
    close(fd);
    free(line);
    free(gPending);
    return 0;
}
