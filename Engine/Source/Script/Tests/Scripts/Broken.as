// Does not compile: the program's check of Script.Run expects a failure naming this file and line.
void main()
{
    int X = ;
}
